// A table creation killed inside its commit (a run killed while it makes its trigger journal or
// its LINKTABLE) leaves the pages the engine gave the table; the next table takes them over and
// its index cannot be made ("cannot create index RDB$PRIMARY126"). Every table a run makes, and
// recovery, must come about on such a company and leave nothing behind for the next table.
#include <gtest/gtest.h>

#include <functional>

#include "engine/run_recovery.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "run_fixture.h"
#include "support/killed_table_creation.h"

namespace devir::test {
namespace {

// The table that clears the pages: a kill between its creation and its drop leaves it.
constexpr const char* kPlaceholder = "DEVIR_YER_TUTUCU";

void SwitchTriggersOffAndOn(const std::string& file) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  {
    db::Transaction tr(att);
    SwitchTriggers(tr, {"FIRMA_BI"}, false);
    EXPECT_EQ(JournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
    EXPECT_EQ(ReactivateJournaledTriggers(tr), std::vector<std::string>{"FIRMA_BI"});
    tr.Commit();
  }
  att.Close();
}

void LinkAndDrop(const std::string& file) {
  RecordingReporter progress;
  TransferContext ctx{progress};
  ctx.New.Connect(file, ServerAccount());
  ctx.CardsMode = true;
  ctx.Links.CreateLinkTable();
  EXPECT_TRUE(ctx.Links.LinkAdd("60", 1, 2));
  EXPECT_EQ(ctx.Links.LinkTarget("60", 1), 2);
  // Both keys hold: a second source for one target is refused.
  EXPECT_THROW(ctx.Links.LinkAdd("60", 3, 2), db::DbError);
  ctx.FreeDatasets();
  IdLinkMap::DropLinkTable(ctx.New);
}

void Recover(const std::string& file) { RecoverCompanyDatabase(file); }

TEST(LeftTablePagesTest, TablesOfTheNextRunComeAboutAndLeaveNothingBehind) {
  TempDir dir;
  const std::string killed = CompanyWithKilledTableCreation(dir);
  ASSERT_TRUE(HasLeftTablePages(killed));

  struct Case {
    const char* what;
    bool placeholderLeft;  // a kill also came while the pages were being cleared
    std::function<void(const std::string&)> act;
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
    EXPECT_NO_THROW(c.act(file));
    EXPECT_FALSE(HasLeftTablePages(file));
    EXPECT_FALSE(HasRelation(file, kPlaceholder));
    EXPECT_NO_THROW(Execute(file, {"CREATE TABLE T_SONRA (ID INTEGER NOT NULL PRIMARY KEY)"}));
    EXPECT_TRUE(HasRelation(file, "T_SONRA"));
  }
}

}  // namespace
}  // namespace devir::test
