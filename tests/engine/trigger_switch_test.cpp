// Triggers switched off by a run come back on: after an error through the switch's destructor,
// after a killed run through the journal kept in the database.
#include "engine/trigger_switch.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_fixture.h"
#include "run_fixture.h"
#include "shell/server_account.h"

namespace devir::test {
namespace {

class TriggerSwitchTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db::RunScript(Target(),
                  "CREATE TABLE T_A (ID INTEGER); CREATE TABLE T_B (ID INTEGER);"
                  "CREATE TRIGGER T_A_BI FOR T_A BEFORE INSERT AS BEGIN END;"
                  "CREATE TRIGGER T_A_AI FOR T_A AFTER INSERT AS BEGIN END;"
                  "CREATE TRIGGER T_B_BI FOR T_B INACTIVE BEFORE INSERT AS BEGIN END;");
    Target().CommitRetaining();
  }
};

TEST_F(TriggerSwitchTest, AnErrorWhileSwitchedOffStillSwitchesThemOn) {
  auto failingCopy = [&] {
    TriggerSwitch triggers(ctx.Warnings);
    triggers.SwitchOff(ctx.New, {"T_A_BI", "T_A_AI"});
    EXPECT_EQ(InactiveTriggers(Target()), (std::vector<std::string>{"T_A_AI", "T_A_BI", "T_B_BI"}));
    EXPECT_EQ(JournaledTriggers(Target()), (std::vector<std::string>{"T_A_AI", "T_A_BI"}));
    Target().Execute("INSERT INTO T_NONE VALUES (1)");
  };
  EXPECT_THROW(failingCopy(), db::DbError);
  EXPECT_EQ(InactiveTriggers(Target()), std::vector<std::string>{"T_B_BI"});
  EXPECT_TRUE(JournaledTriggers(Target()).empty());
  EXPECT_TRUE(ctx.Warnings.empty());
}

TEST_F(TriggerSwitchTest, AKilledRunIsRecoveredFromTheJournal) {
  {
    TriggerSwitch triggers(ctx.Warnings);
    triggers.SwitchOff(ctx.New, {"T_A_BI", "T_A_AI"});
    triggers.Release();  // the process dies here: nothing is switched on
  }
  db::RunScript(Target(), "DROP TRIGGER T_A_AI;");  // gone since: nothing to switch on
  ctx.CloseConnections();

  db::Attachment att = db::Attachment::Open(targetPath, ServerAccount());
  db::Transaction tr(att);
  EXPECT_EQ(JournaledTriggers(tr), (std::vector<std::string>{"T_A_AI", "T_A_BI"}));
  EXPECT_EQ(ReactivateJournaledTriggers(tr), std::vector<std::string>{"T_A_BI"});
  // A trigger that was inactive before the run stays so.
  EXPECT_EQ(InactiveTriggers(tr), std::vector<std::string>{"T_B_BI"});
  EXPECT_TRUE(JournaledTriggers(tr).empty());
  EXPECT_TRUE(tr.QueryValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                            "'DEVIR_TRIGGER_JOURNAL'")
                  .IsNull());
  EXPECT_TRUE(ReactivateJournaledTriggers(tr).empty());  // again: nothing to do
}

TEST_F(TriggerSwitchTest, ARestoreThatCannotRunIsLeftToTheJournalAndReported) {
  {
    TriggerSwitch triggers(ctx.Warnings);
    triggers.SwitchOff(ctx.New, {"T_A_BI"});
    ctx.CloseConnections();  // the connection goes away before the restore
  }
  ASSERT_EQ(ctx.Warnings.size(), 1u);
  EXPECT_NE(ctx.Warnings[0].find("T_A_BI"), std::string::npos) << ctx.Warnings[0];
  ctx.New.Reconnect();
  EXPECT_EQ(ReactivateJournaledTriggers(Target()), std::vector<std::string>{"T_A_BI"});
  EXPECT_EQ(InactiveTriggers(Target()), std::vector<std::string>{"T_B_BI"});
}

// Pages of a relation number that no table holds, at or after the number the next table gets: a
// table creation killed inside its commit leaves them, and the next table takes them over.
int LeftRelationPages(const std::string& file) {
  return Query(file,
               "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT "
               "RDB$RELATION_ID FROM RDB$DATABASE) AND NOT EXISTS (SELECT 1 FROM RDB$RELATIONS R "
               "WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)")
      .AsInt();
}

// Copies of a company on each of which a child process created the journal as an earlier version
// did (with a primary key) and was killed at a growing moment of its commit. The children start
// before this process uses the database engine (a child of a process whose engine runs could
// hang), so the copies are looked at only afterwards.
std::vector<std::string> CopiesWithAKilledJournalCreation(const TempDir& dir, int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const std::string file = dir.File("kopya" + std::to_string(i) + ".fdb");
    CopyTemplate("company.fdb", file);
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      try {
        db::Attachment att = db::Attachment::Open(file, ServerAccount());
        db::Transaction tr(att);
        tr.Execute(
            "CREATE TABLE DEVIR_TRIGGER_JOURNAL (TRIGGER_NAME VARCHAR(63) NOT NULL PRIMARY KEY, "
            "SWITCHED_AT TIMESTAMP)");
        if (::write(ready[1], "x", 1) == 1) tr.Commit();
      } catch (...) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    if (::read(ready[0], &c, 1) == 1) ::usleep(200 + (i % 25) * 1500);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    files.push_back(file);
  }
  return files;
}

// The journal an earlier version's killed run was creating left pages behind; the next run's
// journal takes them over and must still come about, and once dropped it takes them away.
TEST(TriggerJournalTest, AJournalCreationKilledInItsCommitDoesNotStopTheNextOne) {
  TempDir dir;
  const std::vector<std::string> copies = CopiesWithAKilledJournalCreation(dir, 50);
  std::string left;
  for (const std::string& file : copies)
    if (!HasRelation(file, kTriggerJournalTable) && LeftRelationPages(file) > 0) {
      left = file;
      break;
    }
  ASSERT_FALSE(left.empty()) << "no copy of " << copies.size()
                             << " had its journal creation killed inside the commit";

  db::Attachment att = db::Attachment::Open(left, ServerAccount());
  {
    db::Transaction tr(att);
    SwitchTriggers(tr, {"FIRMA_BI"}, false);
    EXPECT_EQ(JournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
    EXPECT_EQ(ReactivateJournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
    tr.Commit();
  }
  att.Close();
  EXPECT_EQ(LeftRelationPages(left), 0);
  Execute(left, {"CREATE TABLE T_SONRA (ID INTEGER NOT NULL PRIMARY KEY)"});
  EXPECT_TRUE(HasRelation(left, "T_SONRA"));
}

}  // namespace
}  // namespace devir::test
