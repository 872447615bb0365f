// The record-copy operations against real company databases.
#include "engine/record_copier.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/trigger_switch.h"
#include "options/option_tree.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

using db::Value;

// Each test starts from the same T_KART, generator, T_LOG and insert trigger on both sides, so a
// firing trigger leaves a row in T_LOG and the tests can tell whether triggers were switched off.
class RecordCopierTest : public EngineTest {
 protected:
  // A small table of our own on both sides: ID, a key, a name, and a computed last column.
  void SetUp() override {
    EngineTest::SetUp();
    // The same script runs on the source and on the target, so the two tables match unless a test
    // alters one side afterwards.
    for (db::Transaction* tr : {&Source(), &Target()}) {
      db::RunScript(*tr,
                    "CREATE TABLE T_KART (ID INTEGER NOT NULL, KOD VARCHAR(10), ADI VARCHAR(40), "
                    "TUTAR NUMERIC(15,4), TARIH DATE, UZUN COMPUTED BY (KOD || '-' || ADI));"
                    "CREATE GENERATOR T_KART_ID_GEN;"
                    "CREATE TABLE T_LOG (OLAY VARCHAR(40));"
                    "CREATE TRIGGER T_KART_AI FOR T_KART AFTER INSERT AS BEGIN "
                    "INSERT INTO T_LOG VALUES ('insert ' || NEW.KOD); END;");
      // Commits the new table, generator and trigger so that later statements, including those on
      // ctx's queries, can use them; the retaining form keeps the transaction open for the test's
      // own statements.
      tr->CommitRetaining();
    }
  }
  // Bound to the fixture's ctx when the fixture is built, which is before SetUp creates the
  // tables; the tests reach both databases through ctx's named queries.
  RecordCopier copy{ctx};
};

TEST_F(RecordCopierTest, CountRowsWithAndWithoutWhere) {
  db::RunScript(Source(),
                "INSERT INTO T_KART (ID, KOD) VALUES (1, 'A'); INSERT INTO T_KART (ID, KOD) "
                "VALUES (2, 'B'); INSERT INTO T_KART (ID, KOD) VALUES (3, 'B');");
  // With no condition the count query has no Where clause; with one, the condition is added after
  // " Where " as given, and two of the three rows have KOD 'B'.
  EXPECT_EQ(copy.CountRows(ctx.SourceCountQuery, "T_KART"), 3);
  EXPECT_EQ(ctx.SourceCountQuery.Statement().Sql(), "Select Count(*) From T_KART");
  EXPECT_EQ(copy.CountRows(ctx.SourceCountQuery, "T_KART", "KOD='B'"), 2);
  EXPECT_EQ(ctx.SourceCountQuery.Statement().Sql(), "Select Count(*) From T_KART Where KOD='B'");
}

TEST_F(RecordCopierTest, InsertBuiltFromCursorSkipsReadOnlyLastColumnAndCopiesValues) {
  Source().Execute(
      "INSERT INTO T_KART (ID, KOD, ADI, TUTAR, TARIH) VALUES (7, 'K1', 'Şeker İçecek', "
      "12.3456, '2025-12-15')");
  // "1=1" as the condition opens every row of the table.
  copy.OpenTable(ctx.SourceQuery, "T_KART", "1=1");
  // UZUN is the last column and computed, so it gets neither a column nor a parameter; each
  // remaining column is bound by a parameter of its own name.
  const std::string sql = RecordCopier::BuildInsertSql(ctx.SourceQuery, "T_KART");
  EXPECT_EQ(sql,
            "Insert Into T_KART (ID,KOD,ADI,TUTAR,TARIH) VALUES (:ID,:KOD,:ADI,:TUTAR,:TARIH)");
  ctx.TargetInsertQuery.Prepare(sql);
  ASSERT_TRUE(ctx.SourceQuery.Next());
  RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery);
  // The ID parameter is set again after the values were copied, so the row goes in as 70 with the
  // source's other values.
  ctx.TargetInsertQuery.Statement().Set("ID", 70);
  ctx.TargetInsertQuery.ExecutePrepared();
  // The target computes UZUN itself from the copied KOD and ADI; Turkish letters, four decimals
  // and the date come through unchanged.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD, ADI, TUTAR, TARIH, UZUN FROM T_KART"),
            std::vector<std::string>{"70|K1|Şeker İçecek|12.3456|2025-12-15|K1-Şeker İçecek"});

  // An expression as the last column of a SELECT is read-only too.
  copy.OpenSelect(ctx.SourceQuery, "Select ID, KOD, KOD || 'x' AS EK From T_KART");
  // The EK expression stands last in the select list and is left out just as the computed column
  // was.
  EXPECT_EQ(RecordCopier::BuildInsertSql(ctx.SourceQuery, "T_KART"),
            "Insert Into T_KART (ID,KOD) VALUES (:ID,:KOD)");
}

TEST_F(RecordCopierTest, InsertForTheTargetTakesTheColumnsBothTablesHold) {
  // The source has a column the target lacks; the target one of its own with a default.
  db::RunScript(Source(), "ALTER TABLE T_KART ADD NOTU VARCHAR(20);");
  db::RunScript(Target(), "ALTER TABLE T_KART ADD EK INTEGER DEFAULT 5 NOT NULL;");
  Source().Execute("INSERT INTO T_KART (ID, KOD, ADI, NOTU) VALUES (7, 'K1', 'Bir', 'kalır')");
  copy.OpenTable(ctx.SourceQuery, "T_KART", "1=1");
  // NOTU exists only in the source and is dropped; EK exists only in the target and is left to its
  // default of 5.
  const std::string sql = copy.InsertSqlFor(ctx.SourceQuery, "T_KART");
  EXPECT_EQ(sql,
            "Insert Into T_KART (ID,KOD,ADI,TUTAR,TARIH) VALUES (:ID,:KOD,:ADI,:TUTAR,:TARIH)");
  // After the call, ctx.TargetShapes holds the target's shape of T_KART.
  EXPECT_EQ(ctx.TargetShapes.Filled(), std::set<std::string>{"T_KART"});
  ctx.TargetInsertQuery.Prepare(sql);
  ASSERT_TRUE(ctx.SourceQuery.Next());
  // Without the third argument, NOTU has no parameter in this insert, so the copy throws; passing
  // true lets it skip columns the insert lacks.
  EXPECT_THROW(RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery), db::DbError);
  RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery, true);
  // An empty string means every bound value fits its target column.
  EXPECT_EQ(copy.Misfit(ctx.TargetInsertQuery, "T_KART"), "");
  ctx.TargetInsertQuery.ExecutePrepared();
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD, EK FROM T_KART"),
            std::vector<std::string>{"7|K1|5"});

  // A value longer than the target's column is found before the insert.
  ctx.TargetInsertQuery.Statement().Set("KOD", std::string("ÇOK-UZUN-KOD"));
  // Length is counted in characters: ÇOK-UZUN-KOD is 12 characters, although Ç takes two bytes in
  // UTF-8.
  EXPECT_EQ(copy.Misfit(ctx.TargetInsertQuery, "T_KART"), "KOD 12 karakter, hedefte en çok 10");
}

TEST_F(RecordCopierTest, TriggersOfTheirOwnComeBackAsTheyWere) {
  // A trigger of the installation's own under a quoted lower-case name, and one it keeps off.
  db::RunScript(Target(),
                "CREATE TRIGGER \"t_kart log\" FOR T_KART AFTER INSERT AS BEGIN "
                "INSERT INTO T_LOG VALUES ('own'); END;"
                "CREATE TRIGGER T_KART_OFF FOR T_KART INACTIVE AFTER INSERT AS BEGIN "
                "INSERT INTO T_LOG VALUES ('off'); END;");
  TriggerSwitch triggers(ctx.Out.Warnings);
  // A null option row counts as a row to be transferred, so every T_KART trigger is switched off,
  // including the already inactive one and the quoted lower-case name.
  ASSERT_TRUE(copy.OptionOn(ctx.TargetLookupQuery, "T_KART", nullptr, true, triggers));
  EXPECT_EQ(InactiveTriggers(Target()),
            (std::vector<std::string>{"T_KART_AI", "T_KART_OFF", "t_kart log"}));
  copy.RestoreTriggers(ctx.TargetLookupQuery, triggers);
  // Only triggers that were active before come back on; T_KART_OFF stays inactive, as it was.
  EXPECT_EQ(InactiveTriggers(Target()), std::vector<std::string>{"T_KART_OFF"});
  EXPECT_TRUE(ctx.Out.Warnings.empty());
}

// An update or delete over the table under an alias ("T_KART K") still finds the table's
// triggers: they stay off while it runs and come back on afterwards.
TEST_F(RecordCopierTest, AnAliasedUpdateOrDeleteRunsWithTheTablesTriggersOff) {
  // The two inserts fire T_KART_AI, so T_LOG is emptied at the end of the script; any row found
  // there later comes from the update or delete.
  db::RunScript(Target(),
                "CREATE TRIGGER T_KART_BU FOR T_KART BEFORE UPDATE AS BEGIN "
                "INSERT INTO T_LOG VALUES ('update'); END;"
                "CREATE TRIGGER T_KART_BD FOR T_KART BEFORE DELETE AS BEGIN "
                "INSERT INTO T_LOG VALUES ('delete'); END;"
                "INSERT INTO T_KART (ID, KOD) VALUES (1, 'A');"
                "INSERT INTO T_KART (ID, KOD) VALUES (2, 'B');"
                "DELETE FROM T_LOG;");
  Target().CommitRetaining();
  // The table is given with its alias K, and both the set clause and the condition use that alias.
  copy.UpdateWithProgress(ctx.TargetLookupQuery, "T_KART K", "ADI='x'", "Kart", {}, "K.ID = 1");
  copy.DeleteWithProgress(ctx.TargetLookupQuery, "T_KART K", "K.ID = 2", false, "Kart");
  ctx.TargetLookupQuery.Commit();
  EXPECT_EQ(QueryRows(Target(), "SELECT ID || ':' || COALESCE(ADI, '-') FROM T_KART"),
            std::vector<std::string>{"1:x"});
  // An empty log shows that neither the BEFORE UPDATE nor the BEFORE DELETE trigger fired.
  EXPECT_EQ(QueryRows(Target(), "SELECT OLAY FROM T_LOG"), std::vector<std::string>{});
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
}

TEST_F(RecordCopierTest, AKeyLongerThanTheTargetsColumnMatchesNoRow) {
  // A source with wider codes: the server would refuse the text as the column's parameter.
  Target().Execute("INSERT INTO T_KART (ID, KOD, ADI) VALUES (5, 'K5', 'Beş')");
  // Eighteen characters against KOD's ten.
  const Value tooLong = std::string("KOD-ON-BİRDEN-UZUN");
  const Value byCode[] = {tooLong};
  // -1 stands for no row found; the lookup does not fail on a value the column could not hold.
  EXPECT_EQ(copy.LookupId(ctx.TargetLookupQuery, "T_KART", "KOD=:KOD", "ID", byCode), -1);
  const Value byCodeOrName[] = {tooLong, std::string("Beş")};
  // The over-long code matches nothing, but the OR still finds the row by its name.
  EXPECT_EQ(
      copy.LookupId(ctx.TargetLookupQuery, "T_KART", "KOD=:KOD OR ADI=:ADI", "ID", byCodeOrName),
      5);
}

TEST_F(RecordCopierTest, CopyFieldValuesNeedsAParameterForEveryWritableColumn) {
  Source().Execute("INSERT INTO T_KART (ID, KOD) VALUES (1, 'A')");
  copy.OpenTable(ctx.SourceQuery, "T_KART", "1=1");
  ASSERT_TRUE(ctx.SourceQuery.Next());
  ctx.TargetInsertQuery.Prepare("Insert Into T_KART (ID,KOD) VALUES (:ID,:KOD)");
  // The insert has no parameter for ADI, TUTAR or TARIH, so the copy throws under the default
  // setting.
  EXPECT_THROW(RecordCopier::CopyFieldValues(ctx.SourceQuery, ctx.TargetInsertQuery), db::DbError);
}

TEST_F(RecordCopierTest, LookupIdTakesTheFirstOfTwoDuplicatesAndMinusOneOtherwise) {
  db::RunScript(Target(),
                "INSERT INTO T_KART (ID, KOD) VALUES (9, 'DUP'); INSERT INTO T_KART (ID, KOD) "
                "VALUES (4, 'DUP');");
  // T_KART.ID is NOT NULL; a NULL ID comes from an expression instead.
  const Value dup[] = {"DUP"}, none[] = {"HIC"}, nullId[] = {"DUP"};
  // The row inserted first (ID 9) is returned, not the lower ID 4.
  EXPECT_EQ(copy.LookupId(ctx.TargetLookupQuery, "T_KART", "KOD=?", "ID", dup), 9);
  EXPECT_EQ(copy.LookupId(ctx.TargetLookupQuery, "T_KART", "KOD=?", "ID", none), -1);
  // The result column is an expression that reads as NULL; a NULL result gives -1, the same as no
  // row.
  EXPECT_EQ(
      copy.LookupId(ctx.TargetLookupQuery, "T_KART", "KOD=?", "CAST(NULL AS INTEGER)", nullId), -1);
  // Values are bound as text, also into a numeric column.
  const Value byNumber[] = {4};
  // Named and positional markers are both accepted; 4 is bound as text and still matches the
  // integer ID.
  EXPECT_EQ(copy.LookupId(ctx.TargetLookupQuery, "T_KART", "ID=:ID", "ID", byNumber), 4);
}

TEST_F(RecordCopierTest, NextIdMovesTheGeneratorFrom41To42AndCommits) {
  copy.SetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN", 41);
  EXPECT_EQ(copy.GetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN"), 41);
  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (1, 'A')");
  // The generator is set to 41, and NextId steps it by one, returning 42.
  EXPECT_EQ(copy.NextId(ctx.TargetLookupQuery, "T_KART_ID_GEN"), 42);
  EXPECT_EQ(copy.GetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN"), 42);
  // The insert before it was committed with the ID.
  EXPECT_EQ(CommittedCount(targetPath, "SELECT COUNT(*) FROM T_KART"), 1);
}

TEST_F(RecordCopierTest, FinishTableReportsAndRollsBackOrCommits) {
  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (1, 'A')");
  // The first flag on and the second off: the caption's failure line is reported and the
  // uncommitted insert of ID 1 is rolled back, so the count falls to 0.
  copy.FinishTable(ctx.TargetInsertQuery, "Deneme", true, false);
  EXPECT_EQ(ctx.Out.ReportLines, std::vector<std::string>{"Deneme tanımları aktarılamadı!"});
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_KART"), 0);

  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (2, 'B')");
  // Both flags on: the insert of ID 2 is committed and is counted as committed.
  copy.FinishTable(ctx.TargetInsertQuery, "Deneme", true, true);
  EXPECT_EQ(CommittedCount(targetPath, "SELECT COUNT(*) FROM T_KART"), 1);

  // Without the commit flag nothing is rolled back, only reported.
  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (3, 'C')");
  // The first flag off: the line is still reported, but nothing is rolled back; rows 2 and 3
  // remain, so the count is 2.
  copy.FinishTable(ctx.TargetInsertQuery, "Diğer", false, false);
  EXPECT_EQ(ctx.Out.ReportLines.back(), "Diğer tanımları aktarılamadı!");
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_KART"), 2);
}

TEST_F(RecordCopierTest, RecInfoRowCarriesTheTargetUserAndToday) {
  ctx.In.TargetUser = "O'NEIL";  // a quote in the name must not break the statement
  copy.WriteRecInfo(ctx.TargetLookupQuery, 1002, 55);
  // The time part reads 00:00:00, so ZAMAN carries today's date with no time of day.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT TABLEID, RECORDID, TIP, KULLANICI_ADI, CAST(ZAMAN AS TIME), "
                      "CAST(ZAMAN AS DATE) = CURRENT_DATE FROM RECINFO"),
            std::vector<std::string>{"1002|55|I|O'NEIL|00:00:00|TRUE"});
}

TEST_F(RecordCopierTest, SelectFieldGivesTextAndNothingForNegativeIds) {
  Target().Execute("INSERT INTO T_KART (ID, KOD, TUTAR) VALUES (5, 'K5', 2.5)");
  EXPECT_EQ(copy.SelectField(ctx.TargetLookupQuery, "T_KART", "KOD", 5), "K5");
  // A NUMERIC(15,4) value comes back as text with four decimals: 2.5 reads "2.5000".
  EXPECT_EQ(copy.SelectField(ctx.TargetLookupQuery, "T_KART", "TUTAR", 5), "2.5000");
  EXPECT_EQ(copy.SelectField(ctx.TargetLookupQuery, "T_KART", "KOD", 6), "");
  // A missing ID and a negative ID both give an empty string.
  EXPECT_EQ(copy.SelectField(ctx.TargetLookupQuery, "T_KART", "KOD", -1), "");
}

TEST_F(RecordCopierTest, UpdateWithProgressRunsWithTriggersOffAndBindsDates) {
  db::RunScript(Target(),
                "CREATE TRIGGER T_KART_AU FOR T_KART AFTER UPDATE AS BEGIN "
                "INSERT INTO T_LOG VALUES ('update ' || NEW.KOD); END;"
                "INSERT INTO T_KART (ID, KOD, TARIH) VALUES (1, 'A', '2025-01-01');"
                "INSERT INTO T_KART (ID, KOD, TARIH) VALUES (2, 'B', '2025-06-01');");
  Target().Execute("DELETE FROM T_LOG");
  // The positional markers are filled in order across the set clause and the condition: the date
  // first, then ID 2.
  const Value params[] = {db::Date{2026, 1, 1}, 2};
  copy.UpdateWithProgress(ctx.TargetLookupQuery, "T_KART", "TARIH = ?", "Kartlar", params,
                          "ID = ?");
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, TARIH FROM T_KART ORDER BY ID"),
            (std::vector<std::string>{"1|2025-01-01", "2|2026-01-01"}));
  // No log rows means the AFTER UPDATE trigger was off while the update ran.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_LOG"), 0);
  // The progress info is the caption followed by " Güncelleniyor...".
  EXPECT_EQ(progress.State().info, "Kartlar Güncelleniyor...");
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
}

TEST_F(RecordCopierTest, DeleteWithProgressSwitchesTheTriggersOfTheTableBeforeItsAlias) {
  db::RunScript(Target(),
                "CREATE TRIGGER T_ODEME_LOG FOR ODEMETAHSILAT AFTER DELETE AS BEGIN "
                "INSERT INTO T_LOG VALUES ('delete'); END;"
                "INSERT INTO ODEMETAHSILAT (ID, CARIID, FISID, TAKSITNO) VALUES (1, 5, 100, 1);"
                "INSERT INTO ODEMETAHSILAT (ID, CARIID, FISID, TAKSITNO) VALUES (2, 5, 101, 1);"
                "INSERT INTO T_KART (ID, KOD) VALUES (101, 'F');");
  ctx.StepCounter = 4;
  const Value params[] = {5};
  // The triggers are found through ODEMETAHSILAT, the name before the alias O. Row 1's FISID 100
  // has no T_KART row and is deleted; row 2's FISID 101 has one, so it stays.
  copy.DeleteWithProgress(ctx.TargetLookupQuery, "ODEMETAHSILAT O",
                          "O.CARIID = ? AND NOT exists (SELECT ID FROM T_KART WHERE ID=O.FISID)",
                          true, "Fatura Taksit Hareketleri", params);
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM ODEMETAHSILAT"), std::vector<std::string>{"2"});
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_LOG WHERE OLAY = 'delete'"), 0);
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
  // With the flag on, the step counter moves from 4 to 5, and that step is shown as the total
  // position.
  EXPECT_EQ(ctx.StepCounter, 5);
  EXPECT_EQ(progress.State().part, "Fatura Taksit Hareketleri siliniyor..");
  EXPECT_EQ(progress.State().totalPosition, 5);
}

TEST_F(RecordCopierTest, OptionOnSwitchesTriggersOnlyWhenTheRowIsToBeTransferred) {
  struct Case {
    const char* value;
    bool absent, on;
  } cases[] = {{"Aktarılacak", false, true}, {"Aktarılmayacak", false, false}, {"", true, true}};
  for (const auto& c : cases) {
    OptionNode row;
    row.value = c.value;
    TriggerSwitch triggers(ctx.Out.Warnings);
    // The lower-case "t_kart" still finds the triggers of T_KART.
    EXPECT_EQ(
        copy.OptionOn(ctx.TargetLookupQuery, "t_kart", c.absent ? nullptr : &row, true, triggers),
        c.on)
        << c.value;
    EXPECT_EQ(InactiveTriggers(Target()),
              c.on ? std::vector<std::string>{"T_KART_AI"} : std::vector<std::string>{})
        << c.value;
    // Restoring after the "Aktarılmayacak" case, where nothing was switched off, also leaves no
    // trigger inactive.
    copy.RestoreTriggers(ctx.TargetLookupQuery, triggers);
    EXPECT_TRUE(InactiveTriggers(Target()).empty()) << c.value;
  }
}

TEST_F(RecordCopierTest, DocumentNumbersComeFromTheTargetOrAreZero) {
  EXPECT_EQ(copy.NextDocumentNumber(ctx.TargetProc, 1, 10304, 10, -1), "1");
  // Each call takes the next number from the target's numbering and returns it as text.
  EXPECT_EQ(copy.NextDocumentNumber(ctx.TargetProc, 1, 10304, 10, -1), "2");
  db::RunScript(Target(),
                "CREATE EXCEPTION T_NO_NUMBER 'no number';"
                "CREATE OR ALTER PROCEDURE GEN_NUMARA_VALUE (PUSERID INTEGER, PBOLUMID INTEGER, "
                "PFISTIPI SMALLINT, PSUBEID INTEGER, PINCVALUE INTEGER = 1) "
                "RETURNS (STARTVALUE INTEGER) AS BEGIN EXCEPTION T_NO_NUMBER; END;");
  Target().CommitRetaining();
  // Frees the prepared procedure so the next call prepares it again against the replaced body,
  // which raises T_NO_NUMBER.
  ctx.TargetProc.Free();
  // When the procedure fails, the number is "0" instead of an error.
  EXPECT_EQ(copy.NextDocumentNumber(ctx.TargetProc, 1, 10304, 10, -1), "0");
}

// CopyTable lists every source column, so its tables have no computed column.
class CopyTableTest : public RecordCopierTest {
 protected:
  void SetUp() override {
    RecordCopierTest::SetUp();
    for (db::Transaction* tr : {&Source(), &Target()}) {
      // Dropping T_KART also drops its trigger, so T_KART_AI is created again on the new table.
      db::RunScript(*tr,
                    "DROP TABLE T_KART; CREATE TABLE T_KART (ID INTEGER NOT NULL, KOD VARCHAR(10), "
                    "ADI VARCHAR(40), TUTAR NUMERIC(15,4), TARIH DATE);"
                    "CREATE TRIGGER T_KART_AI FOR T_KART AFTER INSERT AS BEGIN "
                    "INSERT INTO T_LOG VALUES ('insert ' || NEW.KOD); END;");
      tr->CommitRetaining();
    }
  }
};

TEST_F(CopyTableTest, ReplacesTheTargetRowsAndResynchronisesTheGenerator) {
  std::string script;
  // The IDs are 2, 4, … 602, so the highest ID (602) differs from the row count (301), and the
  // generator check tells the two apart.
  for (int i = 1; i <= 301; ++i)
    script += "INSERT INTO T_KART (ID, KOD, TUTAR) VALUES (" + std::to_string(i * 2) + ", 'K" +
              std::to_string(i) + "', 1.5);";
  db::RunScript(Source(), script);
  Source().CommitRetaining();
  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (9999, 'ESKI')");
  Target().Execute("DELETE FROM T_LOG");
  Target().CommitRetaining();

  // The target's own row 9999 is gone and only the 301 source rows remain; the generator is set to
  // the highest copied ID.
  EXPECT_TRUE(copy.CopyTable("T_KART", "T_KART", true, true, "T_KART_ID_GEN", "ID"));
  EXPECT_EQ(CommittedCount(targetPath, "SELECT COUNT(*) FROM T_KART"), 301);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_KART WHERE KOD = 'ESKI'"), 0);
  EXPECT_EQ(copy.GetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN"), 602);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM T_LOG"), 0);  // the trigger was off
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
  // The row bar ends at 301 of 301, one step per copied row.
  EXPECT_EQ(progress.State().currentPosition, 301);
  EXPECT_EQ(progress.State().currentMaximum, 301);
}

TEST_F(CopyTableTest, AnEmptySourceStillEmptiesTheTargetAndResetsTheGenerator) {
  Target().Execute("INSERT INTO T_KART (ID, KOD) VALUES (50, 'ESKI')");
  Target().CommitRetaining();
  copy.SetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN", 50);
  // With no source rows, the target is still emptied and the generator goes back to 0.
  EXPECT_TRUE(copy.CopyTable("T_KART", "T_KART", false, true, "T_KART_ID_GEN", "ID"));
  EXPECT_EQ(CommittedCount(targetPath, "SELECT COUNT(*) FROM T_KART"), 0);
  EXPECT_EQ(copy.GetGenerator(ctx.TargetLookupQuery, "T_KART_ID_GEN"), 0);
}

TEST_F(CopyTableTest, ARowTheTargetCannotHoldIsNamedAndTheOthersCopied) {
  db::RunScript(Source(),
                "ALTER TABLE T_KART ALTER KOD TYPE VARCHAR(30); ALTER TABLE T_KART ADD NOTU "
                "VARCHAR(20);"
                "INSERT INTO T_KART (ID, KOD) VALUES (1, 'A');"
                "INSERT INTO T_KART (ID, KOD) VALUES (2, 'ON-KARAKTERDEN-UZUN');"
                "INSERT INTO T_KART (ID, KOD) VALUES (3, 'C');");
  Source().CommitRetaining();
  // The source's KOD was widened to 30 and NOTU added; the target still holds only ten characters
  // and has no NOTU.
  EXPECT_TRUE(copy.CopyTable("T_KART", "T_KART", true, false));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM T_KART ORDER BY ID"),
            (std::vector<std::string>{"1|A", "3|C"}));
  // ON-KARAKTERDEN-UZUN is 19 characters; the row is named by table and source ID and then
  // skipped, while rows 1 and 3 are copied.
  EXPECT_EQ(ctx.Out.ReportLines,
            std::vector<std::string>{"T_KART 2 aktarılamadı: KOD 19 karakter, hedefte en çok 10"});
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
}

TEST_F(CopyTableTest, AFailingCopyLeavesNoTriggerInactive) {
  // The target's KOD is shorter than a source value: the insert fails half-way.
  db::RunScript(Target(),
                "ALTER TABLE T_KART ALTER KOD TYPE VARCHAR(10);"
                "ALTER TABLE T_KART ADD CONSTRAINT T_KART_KOD CHECK (CHAR_LENGTH(KOD) < 3);");
  db::RunScript(Source(),
                "INSERT INTO T_KART (ID, KOD) VALUES (1, 'A');"
                "INSERT INTO T_KART (ID, KOD) VALUES (2, 'UZUN KOD');");
  Source().CommitRetaining();
  // 'UZUN KOD' has 8 characters, so it fits VARCHAR(10) and passes the length check, but it breaks
  // the CHECK constraint on insert; the server's error comes out of CopyTable as DbError.
  EXPECT_THROW(copy.CopyTable("T_KART", "T_KART", true, false), db::DbError);
  EXPECT_TRUE(InactiveTriggers(Target()).empty());
  // No switched triggers are left in JournaledTriggers either.
  EXPECT_TRUE(JournaledTriggers(Target()).empty());
}

TEST(RecordCopierMath, RoundDecimalsHalfAwayFromZero) {
  struct Case {
    int digits;
    double value, expected;
  } cases[] = {{0, 2.5, 3},        {0, -2.5, -3},      {0, 2.4999, 2},    {2, 0.125, 0.13},
               {2, -0.125, -0.13}, {2, 12.125, 12.13}, {0, 1234.5, 1235}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(RecordCopier::RoundDecimals(c.digits, c.value), c.expected)
        << c.digits << ", " << c.value;
}

TEST(RecordCopierMath, SafeRatioIsZeroUnlessTheDivisorIsPositive) {
  struct Case {
    double a, b, expected;
  } cases[] = {{0, 5, 0}, {-2, 5, 0}, {4, 2, 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(RecordCopier::SafeRatio(c.a, c.b), c.expected);
}

TEST(ProgressReport, AppliesOnlyGivenValuesAndRaisesTheTotalMaximum) {
  RecordingReporter r;
  r.Report({.part = "Kısım", .info = "Bilgi", .totalMaximum = 10});
  r.ReportRow(3, 7);
  // Only the fields named in each call change; the total position of 12 goes past the maximum of
  // 10, so the maximum is raised to 12.
  r.Report({.totalPosition = 12});  // beyond the maximum: the maximum follows
  const ProgressState& s = r.State();
  EXPECT_EQ(s.part, "Kısım");
  EXPECT_EQ(s.info, "Bilgi");
  EXPECT_EQ(s.currentPosition, 3);
  EXPECT_EQ(s.currentMaximum, 7);
  EXPECT_EQ(s.totalPosition, 12);
  EXPECT_EQ(s.totalMaximum, 12);
  // Each of the three calls is recorded as one shown state.
  EXPECT_EQ(r.shown.size(), 3u);
  r.ResetBars();
  EXPECT_EQ(r.State().currentPosition, 0);
  EXPECT_EQ(r.State().totalPosition, 0);
}

// A new step shows only its own texts, and its rows start from an empty bar; the end of a
// completed run shows both bars full.
TEST(ProgressReport, StepReplacesTheTextsOfTheStepBeforeAndTheEndFillsTheBars) {
  RecordingReporter r;
  r.Report({.totalMaximum = 40});
  // BeginStep takes the part text, the info text and the new total position.
  r.BeginStep("Stok Kartları", "Muadiller Aktarılıyor", 1);
  r.ReportRow(300, 301);
  // The new step replaces both texts, even with an empty info, and empties the row bar; the total
  // maximum of 40 is kept.
  r.BeginStep("Fatura Taksit Hareketleri siliniyor..", "", 2);
  EXPECT_EQ(r.State().part, "Fatura Taksit Hareketleri siliniyor..");
  EXPECT_EQ(r.State().info, "");
  EXPECT_EQ(r.State().currentPosition, 0);
  EXPECT_EQ(r.State().currentMaximum, 0);
  EXPECT_EQ(r.State().totalPosition, 2);
  EXPECT_EQ(r.State().totalMaximum, 40);

  r.FillBars();
  EXPECT_EQ(r.State().totalPosition, 40);
  EXPECT_EQ(r.State().totalMaximum, 40);
  EXPECT_EQ(r.State().currentPosition, r.State().currentMaximum);
  // The step had set the row bar's maximum to 0, so filling sets a maximum above zero as well as
  // the position.
  EXPECT_GT(r.State().currentMaximum, 0);
  EXPECT_EQ(r.State().part, "Fatura Taksit Hareketleri siliniyor..");
}

}  // namespace
}  // namespace devir::test
