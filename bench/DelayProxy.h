#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// A TCP relay on 127.0.0.1 that holds every byte a set time in each direction, as a
// long line does, and counts round trips: a client message that follows a server
// message. For benchmarks and tests only: it listens on loopback, serves a bounded
// number of connections and holds a bounded number of bytes per direction (past that
// it stops reading until the other side takes them). With ZEMRAK_WAN_TRACE set it
// writes a line per round trip to standard error (time, connection, bytes each way), to
// be laid beside a client's own trace.
class DelayProxy {
public:
    // Forwards to 127.0.0.1:targetPort; the listening port is chosen by the system.
    DelayProxy(uint16_t targetPort, int delayMs);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    uint16_t port() const { return m_port; }
    int delayMs() const { return m_delayMs; }
    // Round trips and connections since the last reset.
    long roundTrips() const { return m_roundTrips; }
    long connections() const { return m_connections; }
    // Bytes relayed since the last reset, both directions together.
    long long bytes() const { return m_bytes; }
    void reset();

    static constexpr int kMaxConnections = 64;
    static constexpr long kMaxHeldBytes = 8L * 1024 * 1024;

private:
    void loop();

    uint16_t m_targetPort;
    int m_delayMs;
    uint16_t m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_roundTrips{0};
    std::atomic<long> m_connections{0};
    std::atomic<long long> m_bytes{0};
    bool m_trace = false;
    std::thread m_thread;
};
