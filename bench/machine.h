// What a benchmark result is measured on: the machine, the day and the commit of the sources.
#pragma once

#include <cstdint>
#include <string>

namespace devir::bench {

struct Machine {
  int processors = 0;     // online processors (nproc)
  int64_t memoryMiB = 0;  // MemTotal
  std::string cpuModel;   // "model name" of /proc/cpuinfo
  std::string date;       // YYYY-MM-DD, local time
  std::string commit;     // short hash of HEAD, "+changes" when the tree differs; "unknown"
};

Machine DescribeMachine();

// The 1-minute load average, -1 when the system does not tell.
double LoadAverage();

}  // namespace devir::bench
