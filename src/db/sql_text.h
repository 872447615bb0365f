// Pure text work on SQL: named parameters and splitting scripts into statements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devir::db {

// Letters a-z upper-cased, every other byte kept: for SQL names (Turkish text goes through
// TurkishUpper of the shell).
std::string AsciiUpper(std::string_view s);

// The server knows only "?" markers. `:NAME` outside strings, quoted names and comments becomes
// "?", and `names[i]` is the upper-cased name of marker i ("" for a "?" written as such).
// Statements with a PSQL body (CREATE/ALTER/RECREATE ..., EXECUTE BLOCK) are left as they are,
// since their ":variables" belong to the body.
struct ParsedSql {
  std::string sql;
  std::vector<std::string> names;
};
ParsedSql ParseParameters(std::string_view sql);

// Splits a script at ";" outside strings, quoted names and comments. A CREATE [OR ALTER] /
// ALTER / RECREATE PROCEDURE, TRIGGER or FUNCTION, or an EXECUTE BLOCK, runs to the END that
// closes its body, nested BEGIN/END and CASE/END included. Empty statements are dropped.
std::vector<std::string> SplitScript(std::string_view script);

}  // namespace devir::db
