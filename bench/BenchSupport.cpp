/*
 * Timing and memory helpers shared by the benchmarks. bestMs keeps the fastest of several
 * steady-clock runs. report prints one BENCH line giving the value's ratio to its ceiling. The
 * memory functions pass straight through to ProcessMemory.
 */
#include "BenchSupport.h"

#include "core/platform/ProcessMemory.h"

double bestMs(int runs, const std::function<void()>& work) {
    // The empty lambda makes the untimed prepare step a no-op, so both overloads share one timing
    // loop.
    return bestMs(
        runs, [] {}, work);
}

double bestMs(int runs, const std::function<void()>& prepare, const std::function<void()>& work) {
    // Starts far above any real timing, so the first run always becomes the best.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto t0 = std::chrono::steady_clock::now();
        work();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

void report(const std::string& name, double value, const char* unit, double ceiling) {
    // A ceiling of zero or less prints a ratio of 0 instead of dividing by it.
    std::printf("BENCH %s value=%.4g %s ceiling=%.4g ratio=%.3f\n", name.c_str(), value, unit,
                ceiling, ceiling > 0 ? value / ceiling : 0.0);
    std::fflush(stdout);
}

long residentBytes() {
    return ProcessMemory::residentBytes();
}
long peakResidentBytes() {
    return ProcessMemory::peakResidentBytes();
}

bool resetPeak() {
    return ProcessMemory::resetPeak();
}

void releaseFreeMemory() {
    ProcessMemory::releaseFreeMemory();
}
