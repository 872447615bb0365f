/*
 * Splits a script with SplitScript and runs each statement in the caller's transaction, committing
 * with retaining after each DDL statement so later statements see the objects it created.
 */
#include "db/script.h"

#include "db/sql_text.h"

namespace devir::db {

void RunScript(Transaction& tr, std::string_view script) {
  const auto statements = SplitScript(script);
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      Statement s(tr, statements[i]);
      s.Execute();
      if (s.IsDdl()) tr.CommitRetaining();
    } catch (const DbError& e) {
      const std::string& text = statements[i];
      // Only the first line, cut to 120 characters, goes into the message.
      const std::string head = text.substr(0, text.find('\n'));
      throw DbError(e.Code(), e.SqlCode(),
                    std::string(e.what()) + "\n  in statement " + std::to_string(i + 1) + ": " +
                        head.substr(0, 120));
    }
  }
}

}  // namespace devir::db
