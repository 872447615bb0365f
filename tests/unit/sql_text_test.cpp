/*
 * Checks ParseParameters, which turns :name parameters into ? placeholders and returns their names
 * in order. Also checks SplitScript, which cuts a script into statements at semicolons. Both must
 * skip quoted strings, quoted identifiers and comments, and leave procedure, trigger and EXECUTE
 * BLOCK bodies whole.
 */
#include "db/sql_text.h"

#include <gtest/gtest.h>

namespace devir::db {
namespace {

struct ParamCase {
  const char* sql;
  const char* rewritten;
  std::vector<std::string> names;
};

TEST(ParseParameters, RewritesNamesOutsideStringsAndComments) {
  const ParamCase cases[] = {
      {"SELECT * FROM CARI WHERE KOD = :KOD", "SELECT * FROM CARI WHERE KOD = ?", {"KOD"}},
      {"UPDATE T SET A = :a, B = :Kod WHERE C = :KOD",
       "UPDATE T SET A = ?, B = ? WHERE C = ?",
       {"A", "KOD", "KOD"}},
      {"SELECT ':X' FROM T WHERE A = :Y", "SELECT ':X' FROM T WHERE A = ?", {"Y"}},
      {"SELECT \"A:B\" FROM T -- :Z\nWHERE A = ?",
       "SELECT \"A:B\" FROM T -- :Z\nWHERE A = ?",
       {""}},
      {"SELECT /* :Q */ 1 FROM T WHERE A = 'it''s :no' AND B = :B",
       "SELECT /* :Q */ 1 FROM T WHERE A = 'it''s :no' AND B = ?",
       {"B"}},
      {"SELECT * FROM T WHERE D = ? AND E = :E",
       "SELECT * FROM T WHERE D = ? AND E = ?",
       {"", "E"}},
  };
  for (const auto& c : cases) {
    const ParsedSql p = ParseParameters(c.sql);
    EXPECT_EQ(p.sql, c.rewritten) << c.sql;
    EXPECT_EQ(p.names, c.names) << c.sql;
  }
}

// In PSQL a colon marks a variable, so these texts come back unchanged with no names, whatever the
// case of their keywords.
TEST(ParseParameters, LeavesPsqlBodiesAlone) {
  for (const char* sql : {
           "CREATE PROCEDURE P (A INTEGER) AS BEGIN SELECT 1 FROM T WHERE X = :A INTO :B; END",
           "create or alter trigger T_BI for T before insert as begin new.id = :x; end",
           "EXECUTE BLOCK AS DECLARE V INTEGER; BEGIN SELECT 1 FROM RDB$DATABASE INTO :V; END",
       }) {
    const ParsedSql p = ParseParameters(sql);
    EXPECT_EQ(p.sql, sql);
    EXPECT_TRUE(p.names.empty());
  }
}

// Six statements come out without their closing semicolons and without the comments before them.
// The procedure keeps its nested BEGIN...END, its CASE...END and its -- end; comment, and ends at
// its final END. The trigger's 'END;' string does not close it, and the last SELECT is returned
// without a semicolon.
TEST(SplitScript, KeepsBodiesStringsAndCommentsWhole) {
  const std::string script = R"(
-- a comment; with a semicolon
CREATE TABLE T (ID INTEGER, S VARCHAR(10));
INSERT INTO T VALUES (1, 'a;b');
/* block ; comment */
CREATE OR ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER)
AS
  DECLARE VARIABLE V INTEGER;
BEGIN
  IF (A > 0) THEN
  BEGIN
    B = CASE WHEN A > 1 THEN 2 ELSE 1 END;
  END
  ELSE B = 0; -- end;
  SUSPEND;
END;
ALTER TRIGGER T_BI INACTIVE;
CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.S = 'END;'; END;
SELECT 1 FROM RDB$DATABASE
)";
  const auto s = SplitScript(script);
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s[0], "CREATE TABLE T (ID INTEGER, S VARCHAR(10))");
  EXPECT_EQ(s[1], "INSERT INTO T VALUES (1, 'a;b')");
  EXPECT_EQ(s[2].substr(0, 26), "CREATE OR ALTER PROCEDURE ");
  EXPECT_EQ(s[2].substr(s[2].size() - 3), "END");
  EXPECT_NE(s[2].find("SUSPEND;"), std::string::npos);
  EXPECT_EQ(s[3], "ALTER TRIGGER T_BI INACTIVE");
  EXPECT_EQ(s[4], "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.S = 'END;'; END");
  EXPECT_EQ(s[5], "SELECT 1 FROM RDB$DATABASE");
}

// Statements made only of a semicolon, whitespace or comments are dropped.
TEST(SplitScript, EmptyAndCommentOnlyScriptsHaveNoStatements) {
  EXPECT_TRUE(SplitScript("").empty());
  EXPECT_TRUE(SplitScript("  ;\n -- nothing\n ; /* x */").empty());
}

}  // namespace
}  // namespace devir::db
