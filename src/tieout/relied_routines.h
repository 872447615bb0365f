// The procedures of a company database that a run calls as they are, the database's own: a run
// passes their arguments by position, so one that is missing fails its step, and one whose
// inputs are others, or in another order, fails the call or takes wrong values without a word.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"

namespace devir {

struct RoutineFinding {
  std::string procedure;
  std::string database;  // "Kaynak firma", "Hedef firma", "Yeni firma"
  std::string text;      // what is different and what the run would do
};

// The called procedures of `source` and of the database the run writes (`written`: a cards
// run's target, or the source itself for a movement run, whose new company is its copy) held
// against the known versions' inputs.
std::vector<RoutineFinding> ReliedRoutineFindings(db::Transaction& source, db::Transaction& written,
                                                  bool movementRun);

}  // namespace devir
