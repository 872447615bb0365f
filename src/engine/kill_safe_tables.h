// Tables a run makes and drops in a company database (its LINKTABLE, the trigger journal), made
// and dropped so that a kill at any moment leaves nothing the next run or `devir recover` cannot
// put right. Two kills the engine does not undo in full, both inside the commit:
// - a CREATE TABLE loses its catalogue rows with its transaction, but the pages the engine gave
//   the table stay, under the relation number the next table created gets: that table takes them
//   over and its index cannot be made ("cannot create index RDB$PRIMARY126");
// - a DROP TABLE keeps the table in the catalogue, but the engine has already freed its pages:
//   reading it fails ("missing pointer page"), and so does any backup; one without an index is
//   dropped again, one with an index can be dropped no more ("page 0 is of wrong type").
#pragma once

#include <string>

#include "db/database.h"

namespace devir {

// Whether pages of no table stand at or after the relation number the next table gets.
bool LeftTablePages(db::Transaction& tr);

// Drops a placeholder a kill left, then creates and drops a placeholder table (committing each)
// until no such pages are left, so that a table created next is sound. True when there was
// anything to clear; two catalogue queries when there is nothing. Throws DbError,
// std::runtime_error when the pages stay.
bool ClearLeftTablePages(db::Transaction& tr);

enum class TableState {
  kAbsent,
  kWithoutPages,  // a kill came inside its drop's commit
  kPresent,
};
TableState StateOfTable(db::Transaction& tr, const std::string& table);

// Drops `table` with its constraints and indexes first, each in a commit of its own, so that a
// kill inside the table's own drop leaves a table without an index, which DropTable drops again.
// Throws DbError.
void DropTable(db::Transaction& tr, const std::string& table);

}  // namespace devir
