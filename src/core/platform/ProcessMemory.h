#pragma once

// The memory this process holds, for the benchmarks' ceilings.
namespace ProcessMemory {

// Resident set and its peak, in bytes; -1 when the system does not say.
long residentBytes();
long peakResidentBytes();
// Starts the peak again from the present resident set; false where it cannot.
bool resetPeak();
// Hands memory the allocator keeps free back to the system.
void releaseFreeMemory();

} // namespace ProcessMemory
