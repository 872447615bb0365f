// Peak resident memory of this process, measured per run. Linux keeps the high-water mark of
// the resident set (VmHWM in /proc/self/status) and lets a process reset it by writing "5" to
// /proc/self/clear_refs; where that is refused, the peak since the process started
// (getrusage ru_maxrss) is all there is, and the measure says so.
#pragma once

#include <cstdint>
#include <string>

namespace devir::bench {

struct PeakMemory {
  int64_t kib = 0;
  // "VmHWM" when measured since the last reset, "ru_maxrss" when since the process started.
  std::string source;
};

// Starts a new measuring window: true when the high-water mark could be reset.
bool ResetPeakMemory();
// The peak since the last successful reset (or since the start when there was none).
PeakMemory ReadPeakMemory(bool wasReset);

}  // namespace devir::bench
