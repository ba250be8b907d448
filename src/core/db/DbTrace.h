#pragma once

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// With ZEMRAK_DB_TRACE set, one line on stderr for each call that may go to the server,
// on the steady clock in milliseconds, so that it lines up with the slow-link relay's
// trace of round trips (bench/DelayProxy).
namespace DbTrace {

inline bool on() {
    static const bool enabled = std::getenv("ZEMRAK_DB_TRACE") != nullptr;
    return enabled;
}

inline void note(const char* what, const QString& detail = {}) {
    if (!on())
        return;
    const double ms = std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    std::fprintf(stderr, "db  %.1f %s %s\n", ms, what, qPrintable(detail.simplified().left(110)));
}

} // namespace DbTrace
