// The pre-flight check names the company's own triggers on the tables a run switches triggers
// off for, in the database that run writes; the schema's own triggers are not named.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tieout/preflight.h"

namespace devir::test {
namespace {

class CompanyTriggersCheck : public EngineTest {
 protected:
  std::vector<std::string> Named(bool movementRun) {
    CheckSettings settings;
    settings.transferDate = {2026, 1, 1};
    settings.options.SetMovementRun(movementRun);
    const CheckReport report = CheckTransfer(Source(), movementRun ? nullptr : &Target(), settings);
    std::vector<std::string> named;
    for (const CheckFinding& f : report.findings)
      if (f.kind == "Kapatılan tetikleyici")
        named.push_back(f.code + "|" + f.name + "|" + f.detail);
    return named;
  }
};

TEST_F(CompanyTriggersCheck, OwnTriggersOfSwitchedTablesAreNamedInTheDatabaseWritten) {
  EXPECT_TRUE(Named(false).empty());  // the schema's own triggers
  EXPECT_TRUE(Named(true).empty());

  const char* ownTriggers =
      "CREATE TABLE T_LOG (TABLO VARCHAR(31), KAYIT INTEGER);"
      "CREATE TRIGGER T_CARI_LOG FOR CARI AFTER INSERT AS BEGIN "
      "INSERT INTO T_LOG VALUES ('CARI', NEW.ID); END;"
      "CREATE TRIGGER T_HAREKET_LOG FOR CARI_HAREKET AFTER DELETE AS BEGIN "
      "INSERT INTO T_LOG VALUES ('CARI_HAREKET', OLD.ID); END;"
      // the schema's own trigger, changed by the company
      "CREATE OR ALTER TRIGGER SIP_HAR_BI FOR SIP_HAR ACTIVE BEFORE INSERT POSITION 0 AS BEGIN "
      "NEW.ID = NEXT VALUE FOR SIP_HAR_ID_GEN; END;";
  db::RunScript(Source(), ownTriggers);
  ctx.Old.CommitRetaining();
  db::RunScript(Target(), ownTriggers);
  ctx.New.CommitRetaining();

  // A cards run writes the target's cards and order lines; a movement run prunes the copy of the
  // source, movements and order lines alike.
  EXPECT_EQ(Named(false), (std::vector<std::string>{"CARI|T_CARI_LOG|Hedef firma",
                                                    "SIP_HAR|SIP_HAR_BI|Hedef firma"}));
  EXPECT_EQ(Named(true), (std::vector<std::string>{"SIP_HAR|SIP_HAR_BI|Yeni firma",
                                                   "CARI_HAREKET|T_HAREKET_LOG|Yeni firma"}));
}

}  // namespace
}  // namespace devir::test
