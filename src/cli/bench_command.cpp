// `devir bench [--scales 1,10,100] [--dir DIR] [--seed S] [--keep] [--results DIR]`: per scale,
// the demo companies are generated and a cards run and a movement run are timed against what
// Firebird takes for the same rows; the table is printed and written as CSV (after every scale,
// so that a long run keeps what it measured).
#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/machine.h"
#include "bench/results.h"
#include "cli/commands.h"

namespace devir::cli {

const char kBenchUsage[] =
    "usage: devir bench [--scales 1,10,100] [--dir DIR] [--seed S] [--keep] [--results DIR]\n"
    "  --dir      where the databases go (default ./bench-data; its scale-N folders are "
    "replaced),\n"
    "             removed at the end unless --keep\n"
    "  --results  where the CSV files go (default bench/results of the sources)\n";

namespace {

// Splits on commas, and each piece must be entirely a positive number. "2.5" passes, but "2.5x" is
// refused because 3 of its 4 characters are used. The loop runs while start <= size, so the piece
// after the last comma is parsed too. That means "1,10," and an empty text each yield an empty
// piece, which stod refuses.
std::vector<double> ParseScales(const std::string& text) {
  std::vector<double> scales;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    size_t used = 0;
    double scale = 0;
    try {
      scale = std::stod(item, &used);
    } catch (const std::logic_error&) {
      used = 0;
    }
    // The negated comparison refuses zero, negative values and NaN.
    if (used == 0 || used != item.size() || !(scale > 0))
      throw std::invalid_argument("not a scale: '" + item + "'");
    scales.push_back(scale);
    start = comma + 1;
  }
  return scales;
}

// Status 2 marks a usage error, unlike a help request, which returns 0.
int UsageError(const std::string& message) {
  std::cerr << "devir bench: " << message << "\n" << kBenchUsage;
  return 2;
}

}  // namespace

int Benchmark(const Args& args) {
  std::vector<double> scales = {1, 10, 100};
  bench::BenchOptions options;
  options.folder = "bench-data";
  std::string results = std::string(DEVIR_SOURCE_DIR) + "/bench/results";
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kBenchUsage;
      return 0;
    }
    if (a == "--keep") {
      options.keep = true;
      continue;
    }
    // Only these four options take a value, so any other word is refused before the next argument
    // is consumed.
    if (a != "--scales" && a != "--dir" && a != "--seed" && a != "--results")
      return UsageError("unexpected argument '" + a + "'");
    if (i + 1 >= args.size()) return UsageError(a + " needs a value");
    const std::string& v = args[++i];
    try {
      if (a == "--scales") {
        scales = ParseScales(v);
      } else if (a == "--dir") {
        options.folder = v;
      } else if (a == "--results") {
        results = v;
      } else {
        size_t used = 0;
        // Trailing characters are refused, so "12abc" is not read as 12.
        options.seed = std::stoull(v, &used);
        if (used != v.size()) throw std::invalid_argument(v);
      }
    } catch (const std::logic_error&) {
      return UsageError("not a valid value for " + a + ": '" + v + "'");
    }
  }
  if (options.folder.empty()) return UsageError("--dir is empty");

  const bench::Machine machine = bench::DescribeMachine();
  std::vector<bench::ScaleMeasure> measured;
  // The CSV files are rewritten after each scale from every measurement so far. A run stopped
  // during scale 100 still leaves scales 1 and 10 on disk.
  for (const double scale : scales) {
    measured.push_back(bench::MeasureScale(options, scale, std::cout));
    for (const std::string& file : bench::WriteResultsCsv(results, machine, measured))
      std::cout << "written: " << file << "\n";
  }
  // The table is printed once, after all scales.
  bench::PrintResults(std::cout, machine, measured);
  return 0;
}

}  // namespace devir::cli
