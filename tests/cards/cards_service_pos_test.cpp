// Fault cards carried only with every stock card of their lines, service serial cards by serial
// and stock card, maintenance agreements still running with their details and requests, POS
// cash desks matched on all their folders, cashiers, cash registers and hand-terminal rights.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Fault 1 is new, its lines on carried cards; fault 2 names card 3, which was not carried;
// fault 3 the target has (as 20), and it gets the source's line beside its own.
constexpr const char* kFaultSource = R"(
INSERT INTO TEKSER_ARIZA_TANIM (ID, KOD, ADI, YETKIKODID) VALUES (1, 'AR''1', 'Ekran', 3);
INSERT INTO TEKSER_ARIZA_TANIM (ID, KOD) VALUES (2, 'AR2');
INSERT INTO TEKSER_ARIZA_TANIM (ID, KOD) VALUES (3, 'AR3');
INSERT INTO TEKSER_ARIZA_HAREKET (ID, OWNERID, SIRANO, KARTID, BIRIMID, FIYATADIID) VALUES (1, 1, 1, 1, 6, 6);
INSERT INTO TEKSER_ARIZA_HAREKET (ID, OWNERID, SIRANO, KARTTIPI, KARTID) VALUES (2, 1, 2, 'H', 2);
INSERT INTO TEKSER_ARIZA_HAREKET (ID, OWNERID, SIRANO, KARTID) VALUES (3, 2, 1, 3);
INSERT INTO TEKSER_ARIZA_HAREKET (ID, OWNERID, SIRANO, KARTID) VALUES (4, 3, 1, 1);
)";

// Line ID 2 is the target's: the source's line 2 takes a new one.
constexpr const char* kFaultTarget = R"(
SET GENERATOR TEKSER_ARIZA_TANIM_ID_GEN TO 500;
SET GENERATOR TEKSER_ARIZA_HAREKET_ID_GEN TO 500;
INSERT INTO TEKSER_ARIZA_TANIM (ID, KOD) VALUES (20, 'AR3');
INSERT INTO TEKSER_ARIZA_HAREKET (ID, OWNERID, SIRANO, KARTID) VALUES (2, 20, 9, 52);
)";

// Fault 2's only line names stock card 3, which has no link, so the whole card is left out. Fault
// 3 matches target fault 20 by its code AR3.
TEST_F(CardsTest, FaultCardsComeOnlyWithTheStockCardsOfTheirLines) {
  SourceSql(kFaultSource);
  TargetSql(kFaultTarget);
  // These links are the only translations the step can use: stock cards 1 and 2 become 51 and 52,
  // group 6 becomes 96 for the unit and price-name columns, and authorization code 3 becomes 93.
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51},
                  {LinkNo::kStockCards, 2, 52},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kAuthorizationCodes, 3, 93}});
  EXPECT_TRUE(CopyFaultDefinitions(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  // Fault 1 takes 501, the first value after generator 500, and its doubled quote comes back as
  // one. Matched fault 20 still shows -1 in YETKIKODID.
  EXPECT_EQ(Committed("SELECT ID, KOD, YETKIKODID FROM TEKSER_ARIZA_TANIM ORDER BY ID"),
            (Rows{"20|AR3|-1", "501|AR'1|93"}));
  const char* lines =
      "SELECT ID, OWNERID, SIRANO, KARTTIPI, KARTID, BIRIMID, FIYATADIID FROM "
      "TEKSER_ARIZA_HAREKET ORDER BY OWNERID, SIRANO";
  const Rows expected = {"4|20|1|S|51|-1|-1", "2|20|9|S|52|-1|-1", "1|501|1|S|51|96|96",
                         "501|501|2|H|52|-1|-1"};
  EXPECT_EQ(QueryRows(Target(), lines), expected);
  // -1 means source fault 2 has no target card. Fault 3 points at the matched card 20.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFaultDefinitions, 2), -1);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFaultDefinitions, 3), 20);
  // Only the newly inserted fault 501 gets a RECINFO row, under table ID 1043. Matched fault 20
  // and the lines get none.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1043|501"});
  // Triggers switched off for the copy must all be active again once the step ends.
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});

  // A repeat run finds every line there.
  StartNextRun(true);
  // The new run is given its stock-card links again before the step runs.
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51}, {LinkNo::kStockCards, 2, 52}});
  EXPECT_TRUE(CopyFaultDefinitions(ctx));
  // The rerun matches fault 501 and finds every line already there, so the four rows come back
  // unchanged.
  EXPECT_EQ(Committed(lines), expected);
}

constexpr const char* kSerialSource = R"(
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID, YETKIKODID) VALUES (1, 'S''1', 1, 3);
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID) VALUES (2, 'S2', 1);
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID) VALUES (3, 'S3', 3);
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID) VALUES (4, 'S4', 1);
)";

// S2 the target has for the same card, S4 for another card.
constexpr const char* kSerialTarget = R"(
SET GENERATOR TEKNIK_SERVIS_SERI_ID_GEN TO 500;
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID) VALUES (20, 'S2', 51);
INSERT INTO TEKNIK_SERVIS_SERI (ID, SERINO, STOKID) VALUES (21, 'S4', 52);
)";

// A serial matches only when both SERINO and the translated STOKID are equal. S2 on card 1 (now
// 51) matches target 20. S4 on card 51 differs from the target's S4 on 52, so it is inserted as
// 502. S3's card 3 has no link, so S3 is left out.
TEST_F(CardsTest, ServiceSerialCardsMatchBySerialAndStockCard) {
  SourceSql(kSerialSource);
  TargetSql(kSerialTarget);
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51}, {LinkNo::kAuthorizationCodes, 3, 93}});
  EXPECT_TRUE(CopyServiceSerialCards(ctx));
  EXPECT_EQ(Committed("SELECT ID, SERINO, STOKID, YETKIKODID FROM TEKNIK_SERVIS_SERI ORDER BY ID"),
            (Rows{"20|S2|51|-1", "21|S4|52|-1", "501|S'1|51|93", "502|S4|51|-1"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kServiceSerials, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kServiceSerials, 3), -1);
}

// Agreement 1 runs on (with a visit, a covered service, a form and a request), 2 ended before
// the transfer date, 3 has no account, 4's account was not carried. A form of agreement 1 whose
// account was not carried stays behind, and so does its request.
constexpr const char* kAgreementSource = R"(
INSERT INTO CRM_BAKIM_FIS (ID, FISNO, CARIID, SOZLESME_BITTARIH, OZELGRUP1) VALUES (1, 'BA''1', 1, '2026-06-30', 6);
INSERT INTO CRM_BAKIM_FIS (ID, FISNO, CARIID, SOZLESME_BITTARIH) VALUES (2, 'BA2', 1, '2025-12-31');
INSERT INTO CRM_BAKIM_FIS (ID, FISNO, CARIID, SOZLESME_BITTARIH) VALUES (3, 'BA3', -1, '2026-01-01');
INSERT INTO CRM_BAKIM_FIS (ID, FISNO, CARIID, SOZLESME_BITTARIH) VALUES (4, 'BA4', 2, '2026-06-30');
INSERT INTO CRM_BAKIM_SERVIS (ID, FISID, SIRANO) VALUES (1, 1, 1);
INSERT INTO CRM_BAKIM_SERVIS (ID, FISID, SIRANO) VALUES (2, 2, 1);
INSERT INTO CRM_BAKIM_HIZMET (ID, FISID, ARIZAID) VALUES (1, 1, 5);
INSERT INTO CRM_SERVIS_FIS (ID, FISNO, CRMBAKIMID, CRMSERVISID, CARIID, PERSONEL_ID) VALUES (1, 'GT1', 1, 1, 1, 1);
INSERT INTO CRM_SERVIS_FIS (ID, FISNO, CRMBAKIMID, CRMSERVISID, CARIID, PERSONEL_ID) VALUES (2, 'GT2', 1, 1, 2, 1);
INSERT INTO CRM_SERVIS_ISTEK (ID, FISID, ARIZAID, HIZMETID) VALUES (1, 1, 5, 1);
INSERT INTO CRM_SERVIS_ISTEK (ID, FISID, ARIZAID, HIZMETID) VALUES (2, 2, 5, 1);
)";

// Each table's generator starts at its own hundred, so a new row's ID shows which table drew it:
// 501, 601, 701, 801, 901.
constexpr const char* kAgreementTarget = R"(
SET GENERATOR CRM_BAKIM_FIS_ID_GEN TO 500;
SET GENERATOR CRM_BAKIM_SERVIS_ID_GEN TO 600;
SET GENERATOR CRM_BAKIM_HIZMET_ID_GEN TO 700;
SET GENERATOR CRM_SERVIS_FIS_ID_GEN TO 800;
SET GENERATOR CRM_SERVIS_ISTEK_ID_GEN TO 900;
)";

// SetUp loads both databases, sets the transfer date and seeds links. SeedRunLinks stands apart so
// a second run can seed the same links again.
class MaintenanceAgreementsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kAgreementSource);
    TargetSql(kAgreementTarget);
    // Agreement 2, which ends 2025-12-31, falls before this date and is dropped. Agreement 3 ends
    // on the date itself and is still carried.
    ctx.In.TransferDate = {2026, 1, 1};
    SeedRunLinks();
  }
  void SeedRunLinks() {
    // Account 2 is given no link, which is why agreement 4 and form GT2 stay behind.
    SeedLinks(ctx, {{LinkNo::kCurrentAccounts, 1, 61},
                    {LinkNo::kFaultDefinitions, 5, 95},
                    {LinkNo::kUsers, 1, 81},
                    {LinkNo::kGroups, 6, 96}});
  }
};

TEST_F(MaintenanceAgreementsTest, RunningAgreementsComeWithTheirDetailsOnce) {
  EXPECT_TRUE(CopyMaintenanceAgreements(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  const char* agreements = "SELECT ID, FISNO, CARIID, OZELGRUP1 FROM CRM_BAKIM_FIS ORDER BY ID";
  // 501 is agreement 1, with account 61 and group 96. 502 is agreement 3, whose -1 account is
  // carried as -1 rather than blocking the card.
  const Rows expected = {"501|BA'1|61|96", "502|BA3|-1|-1"};
  EXPECT_EQ(Committed(agreements), expected);
  // Only agreement 1's visit comes. Agreement 2's visit stays behind with its ended agreement.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, FISID FROM CRM_BAKIM_SERVIS"), Rows{"601|501"});
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, FISID, ARIZAID FROM CRM_BAKIM_HIZMET"),
            Rows{"701|501|95"});
  // Every reference of form GT1 is rewritten: agreement 501, visit 601, account 61, staff 81.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, FISNO, CRMBAKIMID, CRMSERVISID, CARIID, PERSONEL_ID "
                      "FROM CRM_SERVIS_FIS"),
            Rows{"801|GT1|501|601|61|81"});
  // The request points at new form 801, fault 95 and covered service 701. Request 2 belonged to
  // GT2 and is left out.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, FISID, ARIZAID, HIZMETID FROM CRM_SERVIS_ISTEK"),
            Rows{"901|801|95|701"});
  // RECINFO rows come only for the agreements, under table ID 1051, not for their detail rows.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO ORDER BY RECORDID"),
            (Rows{"1051|501", "1051|502"}));
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});

  // A second run finds the agreements it carried and adds nothing.
  StartNextRun(true);
  // The transfer date and links are set again for the new run, as SetUp did for the first.
  ctx.In.TransferDate = {2026, 1, 1};
  SeedRunLinks();
  EXPECT_TRUE(CopyMaintenanceAgreements(ctx));
  EXPECT_EQ(Committed(agreements), expected);
  // Each count stays at one: a rerun does not repeat details under an agreement it matched.
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM CRM_SERVIS_ISTEK"), Rows{"1"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM CRM_BAKIM_SERVIS"), Rows{"1"});
}

TEST_F(MaintenanceAgreementsTest, WithoutItsRowNothingIsCarried) {
  // With the agreements' option set to Aktarılmayacak, the step still returns true but writes no
  // agreement.
  SetOption("Bakim Anlaşmaları", "Aktarılmayacak");
  EXPECT_TRUE(CopyMaintenanceAgreements(ctx));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM CRM_BAKIM_FIS"), Rows{"0"});
}

// A cash desk matches only when its number and all three folders are equal.
struct TillCase {
  // The name is the test-name suffix and is what PrintTo shows.
  const char* name;
  // DATAPATH and HARPATH are given to target desk 20, while its number and MSGPATH always equal
  // the source desk's.
  const char* dataPath;
  const char* harPath;
  int expected;  // target ID of source desk 1; 501 when carried
};

// Gives gtest the case name to print instead of the struct's raw bytes.
void PrintTo(const TillCase& c, std::ostream* out) { *out << c.name; }

class PosTillTest : public CardsTest, public ::testing::WithParamInterface<TillCase> {};

TEST_P(PosTillTest, MatchesOnNumberAndFolders) {
  const TillCase& c = GetParam();
  SourceSql(R"(
INSERT INTO POSKASA (ID, KASANO, ADI, DATAPATH, MSGPATH, HARPATH, DEPOID, CARIID, AYARID, SUBEID) VALUES (1, 1, 'O''nun kasası', 'C:\POS\DATA', 'C:\POS\MSG', 'C:\POS\HAR', 1, 1, 1, 1);
)");
  TargetSql("SET GENERATOR POSKASA_ID_GEN TO 500;");
  db::Transaction& target = Target();
  // The case's folders are bound as parameters rather than written into the SQL text.
  const std::vector<db::Value> values = {c.dataPath, c.harPath};
  target.Execute(
      "INSERT INTO POSKASA (ID, KASANO, DATAPATH, MSGPATH, HARPATH) VALUES (20, 1, ?, "
      "'C:\\POS\\MSG', ?)",
      values);
  // Commits desk 20 so the copy step can see it, keeping the transaction open for the queries that
  // follow.
  target.CommitRetaining();
  SeedLinks(ctx, {{LinkNo::kDepots, 1, 41},
                  {LinkNo::kCurrentAccounts, 1, 61},
                  {LinkNo::kPosSettings, 1, 71},
                  {LinkNo::kBranches, 1, 91}});
  EXPECT_TRUE(CopyPosTillCards(ctx));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPosTills, 1), c.expected);
  // Only a newly carried desk is checked for its translated depot 41, account 61, settings 71 and
  // branch 91.
  if (c.expected == 501) {
    EXPECT_EQ(Committed("SELECT ADI, DEPOID, CARIID, AYARID, SUBEID FROM POSKASA WHERE ID = 501"),
              Rows{"O'nun kasası|41|61|71|91"});
  }
}

// When every folder is equal the desk links to 20. A differing data or movement folder makes it a
// new desk, 501.
INSTANTIATE_TEST_SUITE_P(
    Folders, PosTillTest,
    ::testing::Values(TillCase{"AllEqual", "C:\\POS\\DATA", "C:\\POS\\HAR", 20},
                      TillCase{"DataFolderDiffers", "D:\\POS\\DATA", "C:\\POS\\HAR", 501},
                      TillCase{"MovementFolderDiffers", "C:\\POS\\DATA", "C:\\POS\\HAR2", 501}),
    [](const ::testing::TestParamInfo<TillCase>& info) { return info.param.name; });

// Cashiers match by KOD and cash registers by KASANO, so KS2 links to 20 and YK2 to 30. The other
// two are inserted with translated account, authorization code and branch.
TEST_F(CardsTest, CashiersAndCashRegistersMatchByTheirCodes) {
  SourceSql(R"(
INSERT INTO POSKASIYER (ID, KOD, ADI, CARIID, YETKIKODID) VALUES (1, 'KS''1', 'Ayşe', 1, 3);
INSERT INTO POSKASIYER (ID, KOD) VALUES (2, 'KS2');
INSERT INTO YAZARKASA (ID, KASANO, ADI, SUBEID) VALUES (1, 'YK''1', 'Kasa', 1);
INSERT INTO YAZARKASA (ID, KASANO) VALUES (2, 'YK2');
)");
  // The new cashier shows 501, one past the POSKASIYER_HAR_ID_GEN value set here.
  TargetSql(R"(
SET GENERATOR POSKASIYER_HAR_ID_GEN TO 500;
SET GENERATOR YAZARKASA_ID_GEN TO 600;
INSERT INTO POSKASIYER (ID, KOD) VALUES (20, 'KS2');
INSERT INTO YAZARKASA (ID, KASANO) VALUES (30, 'YK2');
)");
  SeedLinks(ctx, {{LinkNo::kCurrentAccounts, 1, 61},
                  {LinkNo::kAuthorizationCodes, 3, 93},
                  {LinkNo::kBranches, 1, 91}});
  EXPECT_TRUE(CopyPosCashierCards(ctx));
  EXPECT_TRUE(CopyCashRegisterCards(ctx));
  EXPECT_EQ(Committed("SELECT ID, KOD, CARIID, YETKIKODID FROM POSKASIYER ORDER BY ID"),
            (Rows{"20|KS2|-1|-1", "501|KS'1|61|93"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KASANO, SUBEID FROM YAZARKASA ORDER BY ID"),
            (Rows{"30|YK2|-1", "601|YK'1|91"}));
  // The new cashier is recorded under table ID 1037 and the new register under 1039. Matched rows
  // get no RECINFO row.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO ORDER BY RECORDID"),
            (Rows{"1037|501", "1039|601"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPosCashiers, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCashRegisters, 2), 30);
}

// Rights are written only while the target's YETKI table is empty. Once it holds rows, later runs
// leave it as it is.
TEST_F(CardsTest, HandTerminalRightsGoOnlyIntoAnEmptyTable) {
  SourceSql(R"(
INSERT INTO YETKI (ID, USERID, MODUL, EKLEME) VALUES (5, 1, 'SAYIM', 1);
INSERT INTO YETKI (ID, USERID, MODUL) VALUES (6, 2, 'SEVK');
)");
  SeedLinks(ctx, {{LinkNo::kUsers, 1, 81}});
  EXPECT_TRUE(CopyHandTerminalRights(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // Right 5's user 1 becomes 81. Right 6's user 2 has no link, yet the right is carried with -1.
  // An unset EKLEME reads back as 0.
  const Rows rights = {"5|81|SAYIM|1", "6|-1|SEVK|0"};
  EXPECT_EQ(Committed("SELECT ID, USERID, MODUL, EKLEME FROM YETKI ORDER BY ID"), rights);

  // The target now has rights of its own: a second run leaves them.
  StartNextRun(true);
  SeedLinks(ctx, {{LinkNo::kUsers, 1, 81}});
  EXPECT_TRUE(CopyHandTerminalRights(ctx));
  EXPECT_EQ(Committed("SELECT ID, USERID, MODUL, EKLEME FROM YETKI ORDER BY ID"), rights);

  // A source without the table: nothing to carry, and the step says so.
  ctx.FreeDatasets();
  SourceSql("DROP TABLE YETKI;");
  // With YETKI gone from the source, the step returns false.
  EXPECT_FALSE(CopyHandTerminalRights(ctx));
}

}  // namespace
}  // namespace devir::test
