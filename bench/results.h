// The benchmark's results: a table on the terminal and CSV files with the machine, the day and
// the commit they were measured on.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/machine.h"

namespace devir::bench {

// The summary table (one line per scale and run) and each run's parts by time.
void PrintResults(std::ostream& out, const Machine& machine,
                  const std::vector<ScaleMeasure>& scales);

// Writes <folder>/<date>_<commit>.csv (the summary) and <date>_<commit>_phases.csv (every part
// of every run), replacing earlier files of the same day and commit. Returns both paths.
std::vector<std::string> WriteResultsCsv(const std::string& folder, const Machine& machine,
                                         const std::vector<ScaleMeasure>& scales);

}  // namespace devir::bench
