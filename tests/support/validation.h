// The engine's own check of a database (gfix -v -full) after a kill, told apart from what a kill
// leaves without harm. A process killed while the engine writes leaves, besides what it
// committed: pages it had taken from the free ones but not yet linked in (orphan pages: space
// lost until the validation frees them, which it does for some); stale hints on pointer pages,
// which the validation puts right; index pages split whose parent page does not yet point to
// the new one (the index reaches it through its sibling: "index page warnings"); and rows of the
// killed transaction, or deleted rows whose garbage collection was killed, on data pages without
// their index entries, which this engine's validation reports as missing entries ("index page
// errors") until a sweep removes them. Anything else, or anything but orphan and index page
// warnings after a sweep, is damage.
#pragma once

#include <string>

namespace devir::test {

struct Validation {
  std::string found;         // what the first validation said; empty when the database is whole
  std::string afterSweep;    // what it said again after a sweep; empty when it found nothing
  bool knownKinds = true;    // `found` names only the kinds a kill leaves without harm
  bool harmlessLeft = true;  // `afterSweep` names orphan and index page warnings at most
  bool Whole() const { return found.empty(); }
  bool Damaged() const { return !knownKinds || !harmlessLeft; }
};

// "host:path" through a server, else the local file, embedded.
Validation ValidateAfterKill(const std::string& database);

// Whether every count in a validation's summary is of a kind a kill leaves without harm: orphan
// pages ("database page warnings"), pointer page hints, index page warnings and errors.
bool OnlyKindsAKillLeaves(const std::string& found);

// What `gfix -v -full` says of `database`; empty when whole. `update` false: it changes nothing.
std::string ValidationFindings(const std::string& database, bool update = true);

}  // namespace devir::test
