#include "core/platform/ProcessSignals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace ProcessSignals {

namespace {

// Fixed storage: a signal handler may neither allocate nor take a lock.
constexpr int kSlots = 32;
constexpr size_t kPathBytes = 4096;

// 0 free, 1 taken while its path is copied, 2 holding a path the handler removes.
struct Slot {
    std::atomic<int> state{0};
    char path[kPathBytes];
};

Slot slots[kSlots];

void writeText(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t done = ::write(STDERR_FILENO, text, left);
        if (done <= 0)
            return;
        text += done;
        left -= size_t(done);
    }
}

std::atomic<bool> engineEnds{false};
std::atomic<int> received{0};

void endWith(int signal) {
    for (Slot& slot : slots)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    writeText(signal == SIGINT ? "Работа прервана (SIGINT)\n" : "Работа прервана (SIGTERM)\n");
    ::_exit(128 + signal);
}

void onTermination(int signal) {
    received.store(signal);
    // An engine that chained its own handler after this one shuts itself down first and
    // then calls endAfterEngine(): ending in the midst of its work would leave its shared
    // lock memory held for every other program. Alone, this handler ends at once.
    struct sigaction current {};
    if (engineEnds.load() && ::sigaction(signal, nullptr, &current) == 0 &&
        current.sa_handler != onTermination) {
        // A few seconds for that shutdown; an engine that does not finish is left behind.
        ::alarm(3);
        return;
    }
    endWith(signal);
}

void onGraceOver(int) {
    endWith(received.load() != 0 ? received.load() : SIGTERM);
}

} // namespace

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

void prepare(Termination termination) {
    ignoreFileSizeSignal();
    if (termination != Termination::EndAtOnce)
        return;
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction grace = {};
    grace.sa_handler = onGraceOver;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
}

void leaveTerminationToEngine() {
    engineEnds.store(true);
}

void endAfterEngine() {
    const int signal = received.load();
    if (signal != 0)
        endWith(signal);
}

int removeOnTermination(const char* path) {
    const size_t length = std::strlen(path);
    if (length == 0 || length >= kPathBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (!slots[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(slots[i].path, path, length + 1);
        slots[i].state.store(2);
        return i;
    }
    return -1;
}

void forget(int slot) {
    if (slot >= 0 && slot < kSlots)
        slots[slot].state.store(0);
}

} // namespace ProcessSignals
