// A company database's own table shapes against what a run writes there: the comparison the
// run's checks make before writing, and the check of a single row before it is inserted.
#include "engine/table_shape.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace devir::test {
namespace {

// Each test builds its own T_KART on both sides with Shape, then asks the shape comparison or the
// row check about it.
class TableShapeTest : public EngineTest {
 protected:
  // T_KART on both sides as ours has it, then each side altered by the case.
  void Shape(const std::string& source, const std::string& target) {
    // Both sides start from the same T_KART, so any finding comes only from the statements the
    // case adds to one side.
    for (db::Transaction* tr : {&Source(), &Target()}) {
      db::RunScript(*tr,
                    "CREATE TABLE T_KART (ID INTEGER NOT NULL, KOD VARCHAR(10), ADI "
                    "VARCHAR(40));");
      tr->CommitRetaining();
    }
    // The one row makes the source have rows to carry; the case with nothing to carry deletes it
    // again.
    Source().Execute("INSERT INTO T_KART (ID, KOD, ADI) VALUES (1, 'K1', 'Bir')");
    Source().CommitRetaining();
    // An empty script leaves that side as built, so a case only states the side it changes.
    if (!source.empty()) db::RunScript(Source(), source);
    if (!target.empty()) db::RunScript(Target(), target);
    // Committed so that the comparison, which reads both databases, sees the altered tables.
    Source().CommitRetaining();
    Target().CommitRetaining();
  }
  // Each finding becomes "refused" or "dropped" with table and column; a finding about a whole
  // missing table has an empty column, giving "refused T_KART." as expected below.
  std::vector<std::string> Findings(const RunTable& table) {
    std::vector<std::string> out;
    // The braces pass a span over this one table.
    for (const ShapeFinding& f : CompareShapes(Source(), Target(), {&table, 1}))
      out.push_back(std::string(f.kind == ShapeFinding::Kind::kRefusal ? "refused " : "dropped ") +
                    f.table + "." + f.column);
    return out;
  }
};

// Rows carried from the source, matched by KOD; the filling is left at its default.
RunTable FromSource() {
  RunTable t;
  t.table = "T_KART";
  t.key = "KOD";
  return t;
}
// The run writes with its own statement, so the columns checked are those of that insert, the
// quoted "ADI" included.
RunTable OwnColumns() {
  RunTable t;
  t.table = "T_KART";
  t.filling = RunTable::Filling::kOwnColumns;
  t.columns = InsertColumns("INSERT INTO T_KART (ID, KOD, \"ADI\") VALUES (?, ?, ?)");
  return t;
}

TEST(InsertColumnsTest, ListsTheColumnsOfAnInsertInUpperCase) {
  // Extra blanks, lower-case names and the named parameters do not change the list, which holds
  // only the upper-cased column names in order.
  EXPECT_EQ(InsertColumns("INSERT INTO STK_FIS  (ID, BOLUMID,Tip ) VALUES (:ID, :BOLUMID, :TIP)"),
            (std::vector<std::string>{"ID", "BOLUMID", "TIP"}));
}

TEST_F(TableShapeTest, WhatEachShapeOfTheTablesMeansForTheRun) {
  struct Case {
    const char* name;
    const char* source;  // statements on the source after T_KART is made
    const char* target;
    RunTable table;
    std::vector<std::string> findings;
  } cases[] = {
      {"extra columns on both sides",
       "ALTER TABLE T_KART ADD EK1 VARCHAR(5);",
       "ALTER TABLE T_KART ADD EK1 VARCHAR(5); ALTER TABLE T_KART ADD EK2 INTEGER DEFAULT 0 "
       "NOT NULL; ALTER TABLE T_KART ADD EK3 INTEGER;",
       FromSource(),
       {}},
      {"a column only the target requires",
       "",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER NOT NULL;",
       FromSource(),
       {"refused T_KART.ZORUNLU"}},
      {"a required column both have",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER DEFAULT 1 NOT NULL;",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER NOT NULL;",
       FromSource(),
       {}},
      {"a column only the source has, with a value",
       "ALTER TABLE T_KART ADD NOTU VARCHAR(20); ALTER TABLE T_KART ADD BOS VARCHAR(20); "
       "UPDATE T_KART SET NOTU = 'var';",
       "",
       FromSource(),
       {"dropped T_KART.NOTU"}},
      {"a column the target computes",
       "ALTER TABLE T_KART ADD UZUN VARCHAR(60); UPDATE T_KART SET UZUN = 'K1Bir';",
       "ALTER TABLE T_KART ADD UZUN COMPUTED BY (KOD || ADI);",
       FromSource(),
       {"dropped T_KART.UZUN"}},
      {"no such table in the target, rows to carry",
       "",
       "DROP TABLE T_KART;",
       FromSource(),
       {"refused T_KART."}},
      {"no such table in the target, nothing to carry",
       "DELETE FROM T_KART;",
       "DROP TABLE T_KART;",
       FromSource(),
       {}},
      {"no such table in the source", "DROP TABLE T_KART;", "", FromSource(), {}},
      {"the run's own statement lacks a required column",
       "",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER NOT NULL;",
       OwnColumns(),
       {"refused T_KART.ZORUNLU"}},
      {"a trigger before insert fills it",
       "",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER NOT NULL; CREATE TRIGGER T_KART_BI FOR T_KART "
       "BEFORE INSERT AS BEGIN NEW.ZORUNLU = 1; END;",
       OwnColumns(),
       {}},
      {"a switched-off trigger fills nothing",
       "",
       "ALTER TABLE T_KART ADD ZORUNLU INTEGER NOT NULL; CREATE TRIGGER T_KART_BI FOR T_KART "
       "INACTIVE BEFORE INSERT AS BEGIN NEW.ZORUNLU = 1; END;",
       OwnColumns(),
       {"refused T_KART.ZORUNLU"}},
  };
  // Each case tears down and rebuilds the databases, since Shape creates T_KART again and findings
  // must not carry over from the previous case's alterations.
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Shape(c.source, c.target);
    EXPECT_EQ(Findings(c.table), c.findings) << c.name;
  }
}

TEST_F(TableShapeTest, RowsThatDoNotFitAreNamedByTheirKey) {
  // The source's KOD is widened to 30 so it can hold a 19-character code that the target's
  // VARCHAR(10) cannot. The target's ADI becomes NOT NULL, so row 3 with no name misfits, while
  // row 1 fits on both counts.
  Shape(
      "ALTER TABLE T_KART ALTER KOD TYPE VARCHAR(30); "
      "INSERT INTO T_KART (ID, KOD, ADI) VALUES (2, 'UZUN-KOD-1234567890', 'İki'); "
      "INSERT INTO T_KART (ID, KOD, ADI) VALUES (3, 'K3', NULL);",
      "ALTER TABLE T_KART ALTER ADI SET NOT NULL;");
  std::vector<std::string> rows;
  for (const RowMisfit& r : RowsThatDoNotFit(Source(), Target(), FromSource()))
    rows.push_back(r.key + ": " + r.why);
  EXPECT_EQ(rows,
            (std::vector<std::string>{"UZUN-KOD-1234567890: KOD 19 karakter, hedefte en çok 10",
                                      "K3: ADI boş, hedefte boş geçilemez"}));

  // The table and its columns are found by a lower-case name too.
  const TableShape target = ReadTableShape(Target(), "t_kart");
  ASSERT_TRUE(target.exists);
  const ColumnShape& kod = *target.Find("kod");
  // Length is counted in characters: these Turkish letters take more than one byte each, yet the
  // ten of them fit VARCHAR(10).
  EXPECT_EQ(Misfit(kod, db::Value(std::string("ŞİŞLİ-ÇAĞ1"))), "");  // ten characters
  EXPECT_EQ(Misfit(kod, db::Value(std::string("K1        "))), "");  // trailing blanks go
  // One character more than the ten allowed is named with its count and the limit.
  EXPECT_EQ(Misfit(kod, db::Value(std::string("ŞİŞLİ-ÇAĞ12"))),
            "KOD 11 karakter, hedefte en çok 10");
  EXPECT_EQ(Misfit(*target.Find("ADI"), db::Value()), "ADI boş, hedefte boş geçilemez");
  // A null KOD fits because KOD was never made NOT NULL in the target.
  EXPECT_EQ(Misfit(kod, db::Value()), "");
}

}  // namespace
}  // namespace devir::test
