/*
 * Resets the resident high-water mark through clear_refs and reads VmHWM back; when the reset
 * failed or VmHWM is absent, getrusage's peak since process start is returned instead.
 */
#include "bench/peak_memory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace devir::bench {

bool ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

PeakMemory ReadPeakMemory(bool wasReset) {
  if (wasReset) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) return {std::stoll(line.substr(6)), "VmHWM"};
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {usage.ru_maxrss, "ru_maxrss"};  // KiB on Linux
}

}  // namespace devir::bench
