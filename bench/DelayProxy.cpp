/*
 * Relays loopback TCP connections through one background thread, holding each chunk it reads for a
 * fixed delay before writing it on. Each accepted client gets a new connection to the target port
 * and a Link with two Flows, one per direction. A Flow queues Chunks stamped with their due time
 * and tracks how many bytes it holds, so reading pauses once the cap is reached. After each poll,
 * reads are queued and counted, a new client may be accepted, due chunks are sent, and links whose
 * two directions have both shut down are closed and dropped. The destructor sets the stop flag and
 * writes to the wake pipe so poll returns at once.
 */
#include "DelayProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The most bytes one recv takes; a larger burst arrives as several chunks, each with its own due
// time.
constexpr size_t kReadChunk = 64 * 1024;

struct Chunk {
    Clock::time_point due;
    std::vector<char> bytes;
    // Bytes of this chunk already taken by send, so a partial send resumes at this offset.
    size_t sent = 0;
};

// One direction of one connection: what was read from `from` and waits to go to `to`.
struct Flow {
    int from = -1;
    int to = -1;
    std::deque<Chunk> held;
    // Bytes queued but not yet sent; loop stops polling `from` for reading while this is at or
    // above kMaxHeldBytes.
    long heldBytes = 0;
    bool ended = false;     // `from` said it sends no more
    bool shutDown = false;  // and `to` was told so
    bool polledOut = false; // this round of poll has an entry for sending
};

struct Link {
    Flow up;   // client to server
    Flow down; // server to client
    // True when the last data read on this link came from the server; a client read while it is
    // set counts as a round trip.
    bool serverSpoke = false;
    int number = 0;
    // The exchange that a new client message ends: what the client sent, what came back.
    long upBytes = 0;
    long downBytes = 0;
    // A link is finished only when both directions are shut down; loop then closes its two
    // sockets.
    bool done() const { return up.shutDown && down.shutDown; }
};

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    // Nagle is disabled so small delayed chunks leave as soon as they are due instead of being
    // held back to be merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int connectTo(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in a = loopback(port);
    // The connect runs before the socket is made non-blocking, so on return the connection is
    // either established or has failed.
    if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    nonBlocking(fd);
    return fd;
}

// Reads what `flow.from` has; false when nothing can be read any more.
bool readInto(Flow& flow, int delayMs, long long& total) {
    std::vector<char> buffer(kReadChunk);
    const ssize_t n = recv(flow.from, buffer.data(), buffer.size(), 0);
    if (n > 0) {
        buffer.resize(size_t(n));
        // The due time is taken when the data is read, so a chunk read at time t leaves no earlier
        // than t plus delayMs.
        flow.held.push_back({Clock::now() + std::chrono::milliseconds(delayMs), std::move(buffer)});
        flow.heldBytes += n;
        total += n;
        return true;
    }
    // A would-block or interrupted recv means no data this round, not an end.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    // A zero return (orderly close) or any other error ends the flow, but its held chunks still go
    // out before writeDue passes the shutdown on.
    flow.ended = true;
    return false;
}

// Sends the chunks whose time has come; false when the receiver is gone.
bool writeDue(Flow& flow) {
    const auto now = Clock::now();
    while (!flow.held.empty() && flow.held.front().due <= now) {
        Chunk& c = flow.held.front();
        const ssize_t n =
            send(flow.to, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        c.sent += size_t(n);
        flow.heldBytes -= n;
        // A partial send means the socket buffer is full, so the rest waits for a later round.
        if (c.sent < c.bytes.size())
            return true;
        flow.held.pop_front();
    }
    // The end is passed on as a half-close only after every held byte is delivered, so the
    // receiver reads all the data before EOF.
    if (flow.ended && flow.held.empty() && !flow.shutDown) {
        shutdown(flow.to, SHUT_WR);
        flow.shutDown = true;
    }
    return true;
}

// The steady clock in milliseconds is the same in every process of the machine, so a
// client's trace with the same clock lines up with this one.
void traceTrip(const Link& l, long trip) {
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "wan %.1f trip %ld link %d: sent %ld, answered %ld bytes\n", ms, trip,
                 l.number, l.upBytes, l.downBytes);
}

} // namespace

DelayProxy::DelayProxy(uint16_t targetPort, int delayMs)
    : m_targetPort(targetPort), m_delayMs(delayMs),
      m_trace(std::getenv("ZEMRAK_WAN_TRACE") != nullptr) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Port 0 lets the system pick a free port, which getsockname then reads back into a.
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &size) != 0 || pipe(m_wake) != 0) {
        if (m_listener >= 0)
            close(m_listener);
        throw std::runtime_error("the delaying proxy cannot listen on 127.0.0.1");
    }
    m_port = ntohs(a.sin_port);
    nonBlocking(m_listener);
    // The thread starts last, once every member that loop uses is set.
    m_thread = std::thread([this] { loop(); });
}

DelayProxy::~DelayProxy() {
    m_stop = true;
    const char c = 0;
    (void)!write(m_wake[1], &c, 1);
    m_thread.join();
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
}

void DelayProxy::reset() {
    m_roundTrips = 0;
    m_connections = 0;
    m_bytes = 0;
}

void DelayProxy::loop() {
    std::vector<std::unique_ptr<Link>> links;
    long long total = 0;
    while (!m_stop) {
        // Slots 0 and 1 are the listener and the wake pipe; per-flow slots follow in link order,
        // which the pass after poll relies on.
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        auto next = Clock::now() + std::chrono::seconds(1);
        for (auto& l : links)
            for (Flow* f : {&l->up, &l->down}) {
                short events = 0;
                if (!f->ended && f->heldBytes < kMaxHeldBytes)
                    events |= POLLIN;
                // A read slot is added even with no events, so each flow always has one slot and
                // the index walk after poll stays aligned.
                fds.push_back({f->from, events, 0});
                // A send slot is added only when the head chunk is due; otherwise the earliest due
                // time shortens the wait, so poll does not spin on writable sockets.
                f->polledOut = !f->held.empty() && f->held.front().due <= Clock::now();
                if (f->polledOut)
                    fds.push_back({f->to, POLLOUT, 0});
                else if (!f->held.empty())
                    next = std::min(next, f->held.front().due);
            }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        // The extra millisecond keeps poll from waking just before the due time: a chunk due in
        // 3.4 ms truncates to 3 and waits 4.
        poll(fds.data(), fds.size(), int(std::max<long long>(0, wait + 1)));
        size_t i = 2;
        for (auto& l : links)
            for (Flow* f : {&l->up, &l->down}) {
                const pollfd& p = fds[i++];
                if (f->polledOut)
                    ++i; // sending is tried below in any case
                // Hangup and error also trigger a read, so recv reports the end and the flow is
                // marked ended.
                if ((p.events & POLLIN) && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
                    const bool upward = f == &l->up;
                    const size_t before = f->held.size();
                    readInto(*f, m_delayMs, total);
                    if (f->held.size() > before) {
                        const long n = long(f->held.back().bytes.size());
                        // The trace is written before the byte counts change, so it reports the
                        // exchange that this client message closes.
                        if (upward && l->serverSpoke) {
                            ++m_roundTrips;
                            if (m_trace)
                                traceTrip(*l, m_roundTrips);
                        }
                        // Example: client 100, server 40, server 60, then client 20 gives one trip
                        // traced as sent 100, answered 100, after which upBytes restarts at 20.
                        if (upward)
                            l->upBytes = l->serverSpoke ? n : l->upBytes + n;
                        else
                            l->downBytes = l->serverSpoke ? l->downBytes + n : n;
                        l->serverSpoke = !upward;
                    }
                }
            }
        if (fds[0].revents & POLLIN) {
            // One accept per round; other pending clients are taken on later rounds because the
            // listener stays readable.
            const int client = accept(m_listener, nullptr, nullptr);
            if (client >= 0 && int(links.size()) >= kMaxConnections) {
                close(client);
            } else if (client >= 0) {
                nonBlocking(client);
                // The target connection is made on this thread, so all relaying pauses until it
                // connects.
                const int server = connectTo(m_targetPort);
                if (server < 0) {
                    close(client);
                } else {
                    auto l = std::make_unique<Link>();
                    // Each socket is the source of one flow and the destination of the other, so
                    // closing the two `from` sockets closes both.
                    l->up.from = l->down.to = client;
                    l->down.from = l->up.to = server;
                    l->number = int(m_connections);
                    links.push_back(std::move(l));
                    ++m_connections;
                }
            }
        }
        m_bytes += total;
        total = 0;
        for (auto& l : links)
            for (Flow* f : {&l->up, &l->down})
                if (!writeDue(*f)) {
                    // The receiver is gone: nothing more goes either way.
                    l->up.ended = l->down.ended = true;
                    // Discarding both queues and marking both directions shut down makes done()
                    // true, so the link is closed below.
                    l->up.held.clear();
                    l->down.held.clear();
                    l->up.shutDown = l->down.shutDown = true;
                }
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [](const std::unique_ptr<Link>& l) {
                                       if (!l->done())
                                           return false;
                                       // Sockets are closed inside the predicate, just before
                                       // erase releases the link.
                                       close(l->up.from);
                                       close(l->down.from);
                                       return true;
                                   }),
                    links.end());
    }
    // On stop, links still open are closed without sending what they still hold.
    for (auto& l : links) {
        close(l->up.from);
        close(l->down.from);
    }
}
