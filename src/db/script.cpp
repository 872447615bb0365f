#include "db/script.h"

#include "db/sql_text.h"

namespace devir::db {

void runScript(Transaction& tr, std::string_view script) {
  const auto statements = splitScript(script);
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      Statement s(tr, statements[i]);
      s.execute();
      if (s.isDdl()) tr.commitRetaining();
    } catch (const DbError& e) {
      const std::string& text = statements[i];
      const std::string head = text.substr(0, text.find('\n'));
      throw DbError(e.code(), e.sqlCode(),
                    std::string(e.what()) + "\n  in statement " + std::to_string(i + 1) + ": " +
                        head.substr(0, 120));
    }
  }
}

}  // namespace devir::db
