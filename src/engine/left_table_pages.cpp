#include "engine/left_table_pages.h"

#include <stdexcept>
#include <string>

namespace devir {

namespace {

constexpr const char* kPlaceholder = "DEVIR_YER_TUTUCU";
// Each placeholder takes the next number; a kill leaves pages at the number it did not take, so
// one placeholder is enough and more would only go round.
constexpr int kMostPlaceholders = 4;

bool PlaceholderExists(db::Transaction& tr) {
  return !tr.QueryValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {kPlaceholder})
              .IsNull();
}

void DropPlaceholder(db::Transaction& tr) {
  tr.Execute(std::string("DROP TABLE ") + kPlaceholder);
  tr.CommitRetaining();  // DDL takes effect at its commit
}

}  // namespace

bool LeftTablePages(db::Transaction& tr) {
  return tr.QueryValue(
               "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT "
               "RDB$RELATION_ID FROM RDB$DATABASE) AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS R "
               "WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)")
             .AsInt() > 0;
}

bool ClearLeftTablePages(db::Transaction& tr) {
  bool cleared = false;
  // Killed between its creation and its drop.
  if (PlaceholderExists(tr)) {
    DropPlaceholder(tr);
    cleared = true;
  }
  for (int made = 0; LeftTablePages(tr); ++made) {
    if (made == kMostPlaceholders)
      throw std::runtime_error("pages of a killed table creation are still left after " +
                               std::to_string(made) + " placeholder tables");
    tr.Execute(std::string("CREATE TABLE ") + kPlaceholder + " (X INTEGER)");
    tr.CommitRetaining();
    DropPlaceholder(tr);
    cleared = true;
  }
  return cleared;
}

}  // namespace devir
