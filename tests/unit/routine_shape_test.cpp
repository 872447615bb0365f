// Routines and tables in comparable form: what counts as the same definition, and what does not.
#include "db/routine_shape.h"

#include <gtest/gtest.h>

namespace devir::db {
namespace {

// Comments are dropped and runs of whitespace shrink to one space, or to none next to punctuation.
// Unquoted text is upper-cased, while single-quoted text and double-quoted names keep their
// spacing and case.
TEST(NormalizedSql, SetsAsideCommentsSpacingAndCaseButNotQuotedText) {
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"  select a ,b\n  from  T -- why\n", "SELECT A,B FROM T"},
      {"IF (x IS NULL) THEN /* none */ EXIT;", "IF(X IS NULL)THEN EXIT;"},
      {"a = 'Ab  c' || \"Quoted Name\"", "A='Ab  c'||\"Quoted Name\""},
      {"x = 1 - -1; -- last", "X=1--1;"},  // two minus signs, not a comment, once joined
      {"b=c\r\n\tend", "B=C END"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizedSql(c.text), c.normalized) << c.text;
}

// The catalogue stores the scale as a negative number, which is written positive after the comma:
// precision 15 with scale -4 gives "(15,4)". Length is used for the character types, so 40 gives
// "VARCHAR(40)".
TEST(TypeText, WritesTheCatalogueTypeAsADeclarationWould) {
  const struct {
    int type, subType, precision, scale, length;
    const char* text;
  } cases[] = {
      {8, 0, 0, 0, 0, "INTEGER"},
      {7, 0, 0, 0, 0, "SMALLINT"},
      {16, 1, 15, -4, 0, "NUMERIC(15,4)"},
      {16, 1, 10, -6, 0, "NUMERIC(10,6)"},
      {8, 2, 9, -2, 0, "DECIMAL(9,2)"},
      {27, 0, 0, 0, 0, "DOUBLE PRECISION"},
      {12, 0, 0, 0, 0, "DATE"},
      {37, 0, 0, 0, 40, "VARCHAR(40)"},
      {14, 0, 0, 0, 1, "CHAR(1)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TypeText(c.type, c.subType, c.precision, c.scale, c.length), c.text) << c.text;
}

// Parameters become IN and OUT entries with normalized types. "INT" is written "INTEGER", the
// default "= 0" is dropped, and "NUMERIC(15, 4)" loses its space. Inputs counts the three IN
// entries, and the body starts after AS with its comment removed.
TEST(ParseRoutineDefinition, ReadsParametersAndBodyAsTheCatalogueHoldsThem) {
  const auto procedure = ParseRoutineDefinition(
      "CREATE OR ALTER PROCEDURE P_X (\n  A INTEGER,\n  B NUMERIC(15, 4) = 0,\n  C INT)\n"
      "RETURNS (D SMALLINT)\nAS\n  -- what it does\n  DECLARE VARIABLE V INTEGER;\nBEGIN\n"
      "  D = A;\n  SUSPEND;\nEND");
  ASSERT_TRUE(procedure);
  EXPECT_EQ(procedure->kind, RoutineKind::kProcedure);
  EXPECT_EQ(procedure->name, "P_X");
  EXPECT_EQ(procedure->shape.parameters,
            "IN A INTEGER,IN B NUMERIC(15,4),IN C INTEGER,OUT D SMALLINT");
  EXPECT_EQ(procedure->shape.inputs, 3);
  EXPECT_EQ(procedure->shape.body, "DECLARE VARIABLE V INTEGER;BEGIN D=A;SUSPEND;END");

  // A function's result type is added as a "RETURNS" entry, and "as" is still found with no space
  // in front of it.
  const auto function = ParseRoutineDefinition(
      "create function f (a double precision) returns numeric(15,4)as begin return a; end");
  ASSERT_TRUE(function);
  EXPECT_EQ(function->kind, RoutineKind::kFunction);
  EXPECT_EQ(function->shape.parameters, "IN A DOUBLE PRECISION,RETURNS NUMERIC(15,4)");
  EXPECT_EQ(function->shape.body, "BEGIN RETURN A;END");

  const auto bare = ParseRoutineDefinition("CREATE PROCEDURE Q AS BEGIN END");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->shape.parameters, "");
  EXPECT_EQ(bare->shape.body, "BEGIN END");

  // A statement that defines no procedure or function gives an empty result.
  EXPECT_FALSE(ParseRoutineDefinition("CREATE TABLE T (A INTEGER)"));
  EXPECT_FALSE(ParseRoutineDefinition("EXECUTE PROCEDURE P_X"));
}

// Constraint clauses, defaults, character sets and collations are left out of each column's type,
// and a CONSTRAINT line adds no column.
TEST(ParseTableDefinition, KeepsEachColumnsTypeWithoutItsClauses) {
  const auto table = ParseTableDefinition(
      "CREATE TABLE T_A (\n  ID INTEGER NOT NULL PRIMARY KEY,\n  K INTEGER DEFAULT -1,\n"
      "  N VARCHAR(20) CHARACTER SET WIN1254 COLLATE PXW_TURK,\n  X NUMERIC(15,4) DEFAULT 0,\n"
      "  CONSTRAINT FK_A FOREIGN KEY (K) REFERENCES T_B (ID)\n)");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->first, "T_A");
  EXPECT_EQ(
      table->second,
      (std::vector<ColumnType>{
          {"ID", "INTEGER"}, {"K", "INTEGER"}, {"N", "VARCHAR(20)"}, {"X", "NUMERIC(15,4)"}}));
}

// The result pairs the table name with the trigger's name and body, and the body starts at the
// trigger's AS.
TEST(ParseTriggerDefinition, TakesTheBodyFromItsAs) {
  const auto trigger = ParseTriggerDefinition(
      "CREATE OR ALTER TRIGGER T_BI FOR T_A\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n"
      "  IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR G;\nEND");
  ASSERT_TRUE(trigger);
  EXPECT_EQ(trigger->first, "T_A");
  EXPECT_EQ(trigger->second.name, "T_BI");
  EXPECT_EQ(trigger->second.body, "BEGIN IF(NEW.ID IS NULL)THEN NEW.ID=NEXT VALUE FOR G;END");
}

// Only the names of IN entries are taken, in order, and empty parameter text gives no names.
TEST(InputNames, ReadFromTheParameterText) {
  EXPECT_EQ(db::InputNames("IN A INTEGER,IN B NUMERIC(15,4),IN C VARCHAR(10),OUT D NUMERIC(15,2)"),
            (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(db::InputNames("OUT D INTEGER"), std::vector<std::string>{});
  EXPECT_EQ(db::InputNames(""), std::vector<std::string>{});
}

}  // namespace
}  // namespace devir::db
