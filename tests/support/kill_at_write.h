// A process killed at each page write of some database work, without timing: the test program is
// started again to do the work and dies just before its n-th page write, for every n the work
// has. The engine writes its pages through pwrite64, which this program wraps (the test
// executable exports the wrapper to the engine it loads).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/test_db.h"

namespace devir::test {

using DatabaseWork = std::function<void(const std::string& file)>;

// The company template `prepare`d in `dir`, and copies of it on which `work` was killed at a
// chosen page write. Made first in a test, with the test's own folder: the program started again
// runs the same test up to here, where it removes that folder, does the work on the copy it is
// given and dies there, never returning. Throws when the work fails otherwise.
class KillAtWrite {
 public:
  KillAtWrite(const TempDir& dir, const DatabaseWork& prepare, DatabaseWork work);
  // How many page writes the work makes when not killed.
  long Writes() const { return writes_; }
  // A copy on which the work was killed just before its write `n` (from 1); empty when the work
  // completed before it (the engine's own threads write a little more or less each time).
  std::string KilledAt(long n);
  // KilledAt every write, in order.
  std::vector<std::string> KilledAtEach();

 private:
  const TempDir& dir_;
  DatabaseWork work_;
  std::string prepared_;
  long writes_ = 0;
};

// A copy of the company template in `dir` on which a table creation ("T_OLDU" with a primary
// key) was killed inside its commit, leaving the pages the engine gave the table. Called first in
// a test, as KillAtWrite is made. Throws when no write of the commit left such pages.
std::string CompanyWithKilledTableCreation(const TempDir& dir);

// Whether pages of no table stand at or after the relation number the next table gets.
bool HasLeftTablePages(const std::string& file);

// The tables of `file` that cannot be read to the end (as a backup reads them), with the
// database's message.
std::vector<std::string> UnreadableTables(const std::string& file);

}  // namespace devir::test
