// A company database on which a table creation was killed inside its commit, as a run killed at
// that moment leaves it: the catalogue rows went with the transaction, the pages the engine gave
// the table stayed. Made by this test program started again, which creates a table and dies at a
// chosen page write of the commit: the engine writes its pages through pwrite64, which this
// program wraps (the test executable exports the wrapper to the engine it loads).
#pragma once

#include <string>

#include "support/test_db.h"

namespace devir::test {

// A copy of the company template in `dir` with the pages of a killed table creation ("T_OLDU"
// with a primary key). Call it first in a test, with the test's own folder: the program started
// again runs the same test up to this call, which there removes that folder, makes the table,
// dies and never returns. Throws when no write of the commit left such pages.
std::string CompanyWithKilledTableCreation(const TempDir& dir);

// Whether pages of no table stand at or after the relation number the next table gets.
bool HasLeftTablePages(const std::string& file);

}  // namespace devir::test
