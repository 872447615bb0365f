// Triggers switched off by a run come back on: after an error through the switch's destructor,
// after a killed run through the journal kept in the database.
#include "engine/trigger_switch.h"

#include <gtest/gtest.h>

#include "shell/server_account.h"
#include "support/engine_fixture.h"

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
    TriggerSwitch triggers(ctx.Out.Warnings);
    triggers.SwitchOff(ctx.New, {"T_A_BI", "T_A_AI"});
    EXPECT_EQ(InactiveTriggers(Target()), (std::vector<std::string>{"T_A_AI", "T_A_BI", "T_B_BI"}));
    EXPECT_EQ(JournaledTriggers(Target()), (std::vector<std::string>{"T_A_AI", "T_A_BI"}));
    Target().Execute("INSERT INTO T_NONE VALUES (1)");
  };
  EXPECT_THROW(failingCopy(), db::DbError);
  EXPECT_EQ(InactiveTriggers(Target()), std::vector<std::string>{"T_B_BI"});
  EXPECT_TRUE(JournaledTriggers(Target()).empty());
  EXPECT_TRUE(ctx.Out.Warnings.empty());
}

TEST_F(TriggerSwitchTest, AKilledRunIsRecoveredFromTheJournal) {
  {
    TriggerSwitch triggers(ctx.Out.Warnings);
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
    TriggerSwitch triggers(ctx.Out.Warnings);
    triggers.SwitchOff(ctx.New, {"T_A_BI"});
    ctx.CloseConnections();  // the connection goes away before the restore
  }
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("T_A_BI"), std::string::npos) << ctx.Out.Warnings[0];
  ctx.New.Reconnect();
  EXPECT_EQ(ReactivateJournaledTriggers(Target()), std::vector<std::string>{"T_A_BI"});
  EXPECT_EQ(InactiveTriggers(Target()), std::vector<std::string>{"T_B_BI"});
}

}  // namespace
}  // namespace devir::test
