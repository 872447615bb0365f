// The benchmark of transfer runs: per scale, the demo companies are generated (not timed), a
// cards run into the demo's new period and a movement run to a new company code are timed part by
// part with their peak memory, and each is set against a baseline of what Firebird takes for the
// same rows with no logic of ours (bench/baseline.h); the movement run's also with the rows its new
// company holds beyond the pruned copy written plainly, as the cards baseline writes the rows the
// cards run added. Everything runs embedded, in this process;
// the databases are written to disk before each timed section, so that none pays for the writes
// of what came before it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "bench/phase_clock.h"

namespace devir::bench {

struct BenchOptions {
  std::string folder;  // the databases go into <folder>/scale-<N>
  uint64_t seed = 1;
  bool keep = false;  // keep the databases after measuring
};

struct RunMeasure {
  std::string kind;          // "cards" or "movement"
  int64_t rowsCarried = 0;   // cards: rows the run added to the target; movement: rows of the new
                             // company's database
  int64_t baselineRows = 0;  // rows the baseline inserted, deleted or updated
  double runSeconds = 0;
  double baselineSeconds = 0;
  // Movement run: the rows its new company holds beyond the baseline's pruned copy (opening items
  // and lines, the rebuilt totals), written plainly in the way the cards baseline writes its rows.
  // The copy and the pruning leave that writing out; the cards baseline has it already.
  int64_t addedRows = 0;
  double addedSeconds = 0;
  // The rebuild of totals and risks alone, on copies of what the run wrote: summed in one pass as
  // for a company with the known booking procedures, and every line through the company's own
  // procedures as for one whose procedures differ (a real installation's way).
  double rebuildSetWiseSeconds = 0;
  double rebuildOwnSeconds = 0;
  PeakMemory peak;   // of the run
  double load = -1;  // 1-minute load average as the run started
  std::vector<PhaseTime> phases;
  std::vector<std::string> reportLines;  // "Devir Raporu": tables the run could not carry

  double Ratio() const { return baselineSeconds > 0 ? runSeconds / baselineSeconds : 0; }
  double RatioWithAdded() const {
    const double limit = baselineSeconds + addedSeconds;
    return limit > 0 ? runSeconds / limit : 0;
  }
  double RowsPerSecond() const { return runSeconds > 0 ? rowsCarried / runSeconds : 0; }
};

struct ScaleMeasure {
  double scale = 1;
  double generationSeconds = 0;
  int64_t sourceRows = 0;  // rows of the closing company's database
  RunMeasure cards, movement;
};

// Generates the demo at `scale` and measures both runs. Progress lines go to `log`. Throws when a
// run does not complete or a database fails; the databases are removed unless options.keep.
ScaleMeasure MeasureScale(const BenchOptions& options, double scale, std::ostream& log);

}  // namespace devir::bench
