// The engine's own check of a database (gfix -v -full) after a kill, told apart from what a kill
// leaves without harm. A process killed while the engine writes leaves, besides what it
// committed, pages it had taken but not yet linked in (orphan pages) and stale hints on pointer
// pages, which the validation reports as warnings and puts right itself; and, when the kill lands
// in a garbage collection that had removed a chain's index entries but not yet the chain, the
// deleted records of committed transactions without their index entries, which this engine's
// validation reports as missing entries ("index page errors") until a sweep removes the chain.
// Everything else it reports stays after the validation and a sweep: that is damage.
#pragma once

#include <string>

namespace devir::test {

struct Validation {
  std::string found;       // what the first validation said; empty when the database is whole
  std::string afterSweep;  // what it said again after a sweep; empty when nothing is left
  bool knownKinds = true;  // `found` names only the kinds a kill leaves without harm
  bool Whole() const { return found.empty(); }
  bool Damaged() const { return !afterSweep.empty() || !knownKinds; }
};

// "host:path" through a server, else the local file, embedded.
Validation ValidateAfterKill(const std::string& database);

// Whether every count in a validation's summary is of a kind a kill leaves without harm: orphan
// pages ("database page warnings"), pointer page hints, index entries of collected garbage.
bool OnlyKindsAKillLeaves(const std::string& found);

// What `gfix -v -full` says of `database`; empty when whole. `update` false: it changes nothing.
std::string ValidationFindings(const std::string& database, bool update = true);

}  // namespace devir::test
