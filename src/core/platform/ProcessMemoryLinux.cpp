/*
 * Reads the process's memory figures from the kernel's /proc/self files, restarts the peak through
 * clear_refs, and has the C allocator trim its free memory.
 */
#include "core/platform/ProcessMemory.h"

#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>

namespace ProcessMemory {

namespace {

// Finds the first line that starts with key and reads the number after it, which the kernel gives
// in kB. For example, "VmRSS:  2048 kB" gives 2097152. When no line matches or the file cannot be
// read, the result is -1.
long statusField(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) {
            std::istringstream s(line.substr(std::string(key).size()));
            long kb = 0;
            s >> kb;
            return kb * 1024;
        }
    return -1;
}

} // namespace

long residentBytes() {
    return statusField("VmRSS:");
}

long peakResidentBytes() {
    return statusField("VmHWM:");
}

bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    // True when the stream took the write; false when the file could not be opened or written.
    return bool(out);
}

void releaseFreeMemory() {
    ::malloc_trim(0);
}

} // namespace ProcessMemory
