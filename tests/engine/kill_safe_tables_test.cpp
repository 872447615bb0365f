// The tables a run makes and drops in a company (the trigger journal, the LINKTABLE) against a
// kill at any page write. A creation killed inside its commit leaves the pages the engine gave the
// table, which the next table takes over ("cannot create index RDB$PRIMARY126"); a drop killed
// inside its commit leaves the table in the catalogue without its pages, unreadable (a backup
// fails on it) and, with an index, impossible to drop. Every such company must come back through
// the next run or `devir recover` and take the next run's tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/run_recovery.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "support/kill_at_write.h"
#include "support/run_fixture.h"

namespace devir::test {
namespace {

// The table that clears the pages: a kill between its creation and its drop leaves it.
constexpr const char* kPlaceholder = "DEVIR_YER_TUTUCU";

// Work on one attachment and transaction of `file`, committed.
void OnFile(const std::string& file, const std::function<void(db::Transaction&)>& work) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  {
    db::Transaction tr(att);
    work(tr);
    tr.Commit();
  }
  att.Close();
}

void SwitchOff(const std::string& file) {
  OnFile(file, [](db::Transaction& tr) { SwitchTriggers(tr, {"FIRMA_BI"}, false); });
}

void SwitchOn(const std::string& file) { OnFile(file, ReactivateJournaledTriggers); }

void SwitchTriggersOffAndOn(const std::string& file) {
  OnFile(file, [](db::Transaction& tr) {
    SwitchTriggers(tr, {"FIRMA_BI"}, false);
    EXPECT_EQ(JournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
    EXPECT_EQ(ReactivateJournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
  });
}

// The journal as an earlier version made it, with a primary key, naming FIRMA_BI switched off.
void SwitchOffAsAnEarlierVersion(const std::string& file) {
  Execute(file, {"CREATE TABLE DEVIR_TRIGGER_JOURNAL (TRIGGER_NAME VARCHAR(63) NOT NULL PRIMARY "
                 "KEY, SWITCHED_AT TIMESTAMP)"});
  Execute(file, {"INSERT INTO DEVIR_TRIGGER_JOURNAL VALUES ('FIRMA_BI', CURRENT_TIMESTAMP)",
                 "ALTER TRIGGER FIRMA_BI INACTIVE"});
}

// A cards run's context with `file` as its target.
void AsATarget(const std::string& file, const std::function<void(TransferContext&)>& work) {
  RecordingReporter progress;
  TransferContext ctx{progress};
  ctx.New.Connect(file, ServerAccount());
  ctx.In.CardsMode = true;
  work(ctx);
}

void MakeLinkTable(const std::string& file) {
  AsATarget(file, [](TransferContext& ctx) {
    ctx.Links.CreateLinkTable();
    ctx.Links.LinkAdd(LinkNo::kCurrentAccounts, 1, 2);
    ctx.New.CommitRetaining();
    ctx.CloseConnections();
  });
}

void DropLinkTable(const std::string& file) {
  AsATarget(file, [](TransferContext& ctx) { IdLinkMap::DropLinkTable(ctx.New); });
}

void LinkAndDrop(const std::string& file) {
  AsATarget(file, [](TransferContext& ctx) {
    ctx.Links.CreateLinkTable();
    EXPECT_TRUE(ctx.Links.LinkAdd(LinkNo::kCurrentAccounts, 1, 2));
    EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 1), 2);
    // Both keys hold: a second source for one target is refused.
    EXPECT_THROW(ctx.Links.LinkAdd(LinkNo::kCurrentAccounts, 3, 2), db::DbError);
    ctx.FreeDatasets();
    IdLinkMap::DropLinkTable(ctx.New);
  });
}

void Recover(const std::string& file) { RecoverCompanyDatabase(file); }

void DropEmptyJournalOf(const std::string& file) { OnFile(file, DropEmptyJournal); }

RunTraces TracesOf(const std::string& file) {
  RunTraces traces;
  OnFile(file, [&](db::Transaction& tr) { traces = FindRunTraces(tr); });
  return traces;
}

// Nothing of a run left, and the next run's tables come about.
void ExpectReadyForTheNextRun(const std::string& file) {
  EXPECT_FALSE(HasLeftTablePages(file));
  EXPECT_FALSE(HasRelation(file, kPlaceholder));
  EXPECT_FALSE(HasRelation(file, kTriggerJournalTable));
  EXPECT_FALSE(HasRelation(file, "LINKTABLE"));
  EXPECT_EQ(Query(file,
                  "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE "
                  "RDB$TRIGGER_NAME = 'FIRMA_BI'")
                .AsInt(),
            0);
  EXPECT_EQ(UnreadableTables(file), std::vector<std::string>{});
  EXPECT_NO_THROW(SwitchTriggersOffAndOn(file));
  EXPECT_NO_THROW(LinkAndDrop(file));
  EXPECT_NO_THROW(Execute(file, {"CREATE TABLE T_SONRA (ID INTEGER NOT NULL PRIMARY KEY)"}));
}

TEST(KillSafeTablesTest, TablesOfTheNextRunComeAboutAfterAKilledCreation) {
  TempDir dir;
  const std::string killed = CompanyWithKilledTableCreation(dir);
  ASSERT_TRUE(HasLeftTablePages(killed));

  struct Case {
    const char* what;
    bool placeholderLeft;  // a kill also came while the pages were being cleared
    DatabaseWork work;
  } cases[] = {
      {"trigger journal", false, SwitchTriggersOffAndOn},
      {"LINKTABLE", false, LinkAndDrop},
      {"recovery", false, Recover},
      {"trigger journal after a placeholder left", true, SwitchTriggersOffAndOn},
      {"recovery after a placeholder left", true, Recover},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.File("case" + std::to_string(n++) + ".fdb");
    std::filesystem::copy_file(killed, file);
    if (c.placeholderLeft)
      Execute(file, {std::string("CREATE TABLE ") + kPlaceholder + " (X INTEGER)"});
    EXPECT_NO_THROW(c.work(file));
    ExpectReadyForTheNextRun(file);
  }
}

struct DropCase {
  const char* name;
  DatabaseWork prepare, drop;
};

class KilledDrop : public ::testing::TestWithParam<DropCase> {};

// Killed at each page write of the drop: the next run either finds nothing or refuses and names
// the recovery, which must then succeed; as it starts, it drops an empty journal left behind.
TEST_P(KilledDrop, IsPutRightByTheNextRunOrRecovery) {
  TempDir dir;
  const std::vector<std::string> killed =
      KillAtWrite(dir, GetParam().prepare, GetParam().drop).KilledAtEach();
  ASSERT_FALSE(killed.empty());
  for (size_t i = 0; i < killed.size(); ++i) {
    SCOPED_TRACE("killed before page write " + std::to_string(i + 1));
    const std::string& file = killed[i];
    RunTraces traces;
    ASSERT_NO_THROW(traces = TracesOf(file));
    if (traces.Any()) {
      ASSERT_NO_THROW(RecoverCompanyDatabase(file));
    }
    ASSERT_NO_THROW(DropEmptyJournalOf(file));
    ExpectReadyForTheNextRun(file);
  }
}

INSTANTIATE_TEST_SUITE_P(RunTables, KilledDrop,
                         ::testing::Values(DropCase{"TriggerJournal", SwitchOff, SwitchOn},
                                           DropCase{"EarlierVersionsTriggerJournal",
                                                    SwitchOffAsAnEarlierVersion, SwitchOn},
                                           DropCase{"LinkTable", MakeLinkTable, DropLinkTable}),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace devir::test
