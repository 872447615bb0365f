#include "engine/kill_safe_tables.h"

#include <stdexcept>

namespace devir {

namespace {

constexpr const char* kPlaceholder = "DEVIR_YER_TUTUCU";
// Each placeholder takes the next number; a kill leaves pages at the number it did not take, so
// one placeholder is enough and more would only go round.
constexpr int kMostPlaceholders = 4;

// A name read from the catalogue, as a quoted identifier.
std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

void Ddl(db::Transaction& tr, const std::string& sql) {
  tr.Execute(sql);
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
  // Killed between its creation and its drop; it has no index, so it goes also without pages.
  if (StateOfTable(tr, kPlaceholder) != TableState::kAbsent) {
    Ddl(tr, std::string("DROP TABLE ") + kPlaceholder);
    cleared = true;
  }
  for (int made = 0; LeftTablePages(tr); ++made) {
    if (made == kMostPlaceholders)
      throw std::runtime_error("pages of a killed table creation are still left after " +
                               std::to_string(made) + " placeholder tables");
    Ddl(tr, std::string("CREATE TABLE ") + kPlaceholder + " (X INTEGER)");
    Ddl(tr, std::string("DROP TABLE ") + kPlaceholder);
    cleared = true;
  }
  return cleared;
}

TableState StateOfTable(db::Transaction& tr, const std::string& table) {
  const db::Value pages = tr.QueryValue(
      "SELECT (SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID = R.RDB$RELATION_ID) "
      "FROM RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = ?",
      {table});
  if (pages.IsNull()) return TableState::kAbsent;
  return pages.AsInt() == 0 ? TableState::kWithoutPages : TableState::kPresent;
}

void DropTable(db::Transaction& tr, const std::string& table) {
  // Foreign keys before the keys they could refer to; a constraint takes its index with it.
  for (const auto& row :
       db::QueryAll(tr,
                    "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE "
                    "RDB$RELATION_NAME = ? AND RDB$INDEX_NAME IS NOT NULL ORDER BY "
                    "IIF(RDB$CONSTRAINT_TYPE = 'FOREIGN KEY', 0, 1), RDB$CONSTRAINT_NAME",
                    {table}))
    Ddl(tr, "ALTER TABLE " + Quoted(table) + " DROP CONSTRAINT " + Quoted(row[0].AsString()));
  for (const auto& row : db::QueryAll(tr,
                                      "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                      "RDB$RELATION_NAME = ? ORDER BY RDB$INDEX_NAME",
                                      {table}))
    Ddl(tr, "DROP INDEX " + Quoted(row[0].AsString()));
  Ddl(tr, "DROP TABLE " + Quoted(table));
}

}  // namespace devir
