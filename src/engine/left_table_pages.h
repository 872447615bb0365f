// Pages a killed table creation leaves behind. A CREATE TABLE killed inside its commit loses its
// catalogue rows with its transaction, but the pages the engine gave the table stay, recorded
// under the relation number the next table created then gets: that table takes them over and an
// index on it cannot be made ("cannot create index RDB$PRIMARY126"). A table created and dropped
// takes them away. Every table a run makes is made after ClearLeftTablePages.
#pragma once

#include "db/database.h"

namespace devir {

// Whether pages of no table stand at or after the relation number the next table gets.
bool LeftTablePages(db::Transaction& tr);

// Drops a placeholder a kill left, then creates and drops a placeholder table (committing each)
// until no such pages are left. True when there was anything to clear; two catalogue queries when
// there is nothing. Throws DbError, std::runtime_error when the pages stay.
bool ClearLeftTablePages(db::Transaction& tr);

}  // namespace devir
