// The pre-flight check names the company's own triggers on the tables a run switches triggers
// off for, in the database that run writes, and the procedures a run calls that are missing or
// take other inputs; the schema's own are not named.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"
#include "tieout/preflight.h"

namespace devir::test {
namespace {

class CompanyTriggersCheck : public EngineTest {
 protected:
  std::vector<std::string> Named(bool movementRun,
                                 std::string_view kind = "Kapatılan tetikleyici") {
    CheckSettings settings;
    settings.transferDate = {2026, 1, 1};
    settings.options.SetMovementRun(movementRun);
    const CheckReport report = CheckTransfer(Source(), movementRun ? nullptr : &Target(), settings);
    std::vector<std::string> named;
    for (const CheckFinding& f : report.findings)
      if (f.kind == kind) named.push_back(f.code + "|" + f.name + "|" + f.detail);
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

TEST_F(CompanyTriggersCheck, CalledProceduresMissingOrWithOtherInputsAreNamed) {
  constexpr const char* kKind = "Veri tabanı yordamı";
  EXPECT_TRUE(Named(false, kKind).empty());
  EXPECT_TRUE(Named(true, kKind).empty());

  // The target lacks the voucher delete; the source's extra-expense cost takes its two inputs
  // in the other order (same count, so the call itself would not fail and take wrong values).
  db::RunScript(Target(), "DROP PROCEDURE CARI_FIS_DEL;");
  ctx.New.CommitRetaining();
  db::RunScript(Source(),
                "CREATE OR ALTER PROCEDURE RPR_EK_MASRAF_MALIYET (ISKONTO_DAHIL SMALLINT, FISID "
                "INTEGER) RETURNS (MALIYET NUMERIC(15,4), MALIYET_RAPOR NUMERIC(15,4)) AS BEGIN "
                "MALIYET = 0; MALIYET_RAPOR = 0; SUSPEND; END;");
  ctx.Old.CommitRetaining();
  EXPECT_EQ(Named(false, kKind), (std::vector<std::string>{"CARI_FIS_DEL||Hedef firma",
                                                           "RPR_EK_MASRAF_MALIYET||Kaynak firma"}));
  // A movement run writes the source's copy, whose voucher delete is there.
  EXPECT_EQ(Named(true, kKind), std::vector<std::string>{"RPR_EK_MASRAF_MALIYET||Kaynak firma"});
}

}  // namespace
}  // namespace devir::test
