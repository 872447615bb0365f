// Current-account open items: document closing in the source, each open item carried with its
// own amount, due date, instalment and document number, rates from the account's balance up to
// the item's limit month, the choice of mode, vouchers after a rolled-back account, and the
// re-pointing of closing rows in a movement run.
#include <gtest/gtest.h>

#include <filesystem>

#include "balances/current_account_balances.h"
#include "balances/opening_balances.h"
#include "engine/helper_procedures.h"
#include "options/option_tree.h"
#include "support/balances_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Currencies 1 TL, 2 USD, 3 EUR; branches 1, 2. Movements written through CARI_HAREKET_INSUPD
// get their open item from it; instalments and lines without items are written by hand.
constexpr const char* kSource = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'USD', 'Amerikan Doları');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (3, 'EUR', 'Avro');
INSERT INTO CARI (ID, KOD, ADI) VALUES (31, 'K100', 'Kısmi Tahsilat');
INSERT INTO CARI (ID, KOD, ADI) VALUES (32, 'L200', 'Dövizli Kapama');
INSERT INTO CARI (ID, KOD, ADI) VALUES (33, 'M300', 'Taksitli Satış');
INSERT INTO CARI (ID, KOD, ADI) VALUES (34, 'N400', 'Vadesi Sonra');
INSERT INTO CARI (ID, KOD, ADI) VALUES (35, 'P500', 'Çek Tahsilatı');
INSERT INTO CARI (ID, KOD, ADI) VALUES (36, 'R600', 'Sıfır Bakiye');
INSERT INTO CARI (ID, KOD, ADI) VALUES (37, 'S700', 'Uyumsuz Dolar');
INSERT INTO CARI (ID, KOD, ADI, DURUM) VALUES (38, 'T800', 'Pasif Kaynakta', 0);
SET GENERATOR ODEMETAHSILAT_ID_GEN TO 1000;
SET GENERATOR CARI_HAREKET_ID_GEN TO 1000;
-- K100: an invoice of 100 and two collections of 60 and 70.
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 900, 1, 31, 'K100', 'K-1', '2025-11-01', 0, 100, 1, 1, 100, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', '2025-12-31', -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 901, 2, 31, 'K100', 'K-2', '2025-11-10', 1, 60, 1, 1, 60, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 902, 2, 31, 'K100', 'K-3', '2025-11-20', 1, 70, 1, 1, 70, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
-- L200: a dollar debit; a euro credit and a dollar credit of 20 each.
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 903, 1, 32, 'L200', 'L-1', '2025-12-01', 0, 50, 2, 35, 1750, 35, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 904, 2, 32, 'L200', 'L-2', '2025-12-02', 1, 20, 3, 38, 760, 38, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 905, 2, 32, 'L200', 'L-3', '2025-12-03', 1, 20, 2, 35, 700, 35, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
-- M300: an opening line of 300 in three instalments, a fourth whose line is gone, and an
-- invoice instalment with its plan.
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, CARIID, EVRAKNO, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, SUBEID, TARIH, TAKSITNO) VALUES (50, 13100, 10, 910, 33, 'TK-7', '2025-10-01', 0, 300, 1, 1, 300, 25, 2, '2025-12-15', 1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, CARIID, EVRAKNO, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (51, 12700, 2, 950, 33, 'FT-9', '2025-12-05', 0, 80, 1, 1, 80, 25, 2);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (500, 13100, 10, 33, 910, 50, '2025-12-15', 0, 100, 1, 1, 2);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (501, 13100, 10, 33, 910, 50, '2026-01-15', 0, 100, 1, 2, 2);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (502, 13100, 10, 33, 910, 50, '2026-02-15', 0, 100, 1, 3, 2);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (503, 13100, 10, 33, 910, 99999, '2026-03-15', 0, 20, 1, 4, 2);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (504, 12700, 2, 33, 950, -1, '2026-01-20', 0, 80, 1, 1, 2);
INSERT INTO TAKSIT_FIS (ID, OWN_BOLUMID, OWN_FISTIP, OWNERID, FISNO, CARIID) VALUES (1, 12700, 2, 950, 'TP-1', 33);
-- N400: a dollar debit due after the transfer date, a January debit at a higher rate, and an
-- instalment due in March.
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 930, 1, 34, 'N400', 'N-1', '2025-12-10', 0, 100, 2, 35, 3500, 35, '', -1, -1, -1, -1, -1, '', '', '', '', '', '2026-02-10', -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 931, 1, 34, 'N400', 'N-2', '2026-01-08', 0, 100, 2, 40, 4000, 40, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, CARIID, EVRAKNO, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (52, 13100, 1, 932, 34, 'N-3', '2025-12-12', 0, 10, 2, 35, 350, 35, 1);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, TAKSITNO, SUBEID) VALUES (505, 13100, 1, 34, 932, 52, '2026-03-01', 0, 10, 2, 1, 1);
-- P500: only a partial collection of a cheque.
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (53, 13050, 360, 960, 35, '2025-12-01', 1, 25, 1, 1, 25, 25, 1);
INSERT INTO ODEMETAHSILAT (ID, OWN_BOLUMID, OWN_FISTIP, CARIID, FISID, FISHARID, TARIH, BA, TUTAR, DOVIZID, SUBEID) VALUES (506, 13050, 360, 35, 960, 53, '2025-12-01', 1, 25, 1, 1);
-- R600: an open debit item, but the balance is zero (the credit line has no item).
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 940, 1, 36, 'R600', 'R-1', '2025-12-01', 0, 40, 1, 1, 40, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 2, -1);
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, CARIID, ISLEMTARIHI, ISLEMTIPI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, SUBEID) VALUES (54, 13100, 2, 941, 36, '2025-12-02', 1, 40, 1, 1, 40, 25, 2);
-- S700: a dollar debit of 100 at 30 and a credit of 99 at 35: one dollar open, its local
-- balance a credit.
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 970, 1, 37, 'S700', 'S-1', '2025-11-05', 0, 100, 2, 30, 3000, 30, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 971, 2, 37, 'S700', 'S-2', '2025-12-15', 1, 99, 2, 35, 3465, 35, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
-- T800: passive; its items are not looked at.
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 980, 1, 38, 'T800', 'T-1', '2025-12-01', 0, 15, 1, 1, 15, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
)";

// Target accounts 41 to 48; P500 and R600 hold opening movements of an earlier run.
constexpr const char* kTarget = R"(
INSERT INTO CARI (ID, KOD, ADI) VALUES (41, 'K100', 'Kısmi Tahsilat');
INSERT INTO CARI (ID, KOD, ADI) VALUES (42, 'L200', 'Dövizli Kapama');
INSERT INTO CARI (ID, KOD, ADI) VALUES (43, 'M300', 'Taksitli Satış');
INSERT INTO CARI (ID, KOD, ADI) VALUES (44, 'N400', 'Vadesi Sonra');
INSERT INTO CARI (ID, KOD, ADI) VALUES (45, 'P500', 'Çek Tahsilatı');
INSERT INTO CARI (ID, KOD, ADI) VALUES (46, 'R600', 'Sıfır Bakiye');
INSERT INTO CARI (ID, KOD, ADI) VALUES (47, 'S700', 'Uyumsuz Dolar');
INSERT INTO CARI (ID, KOD, ADI) VALUES (48, 'T800', 'Pasif Kaynakta');
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, TUTAR, ISLEMTARIHI) VALUES (902, 13100, 10, 45, 5, '2025-01-01');
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, TUTAR, ISLEMTARIHI) VALUES (903, 13100, 10, 46, 7, '2025-01-01');
SET GENERATOR CARI_HAREKET_ID_GEN TO 1000;
SET GENERATOR ODEMETAHSILAT_ID_GEN TO 2000;
)";

constexpr const char* kOpeningRows =
    "SELECT C.KOD, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.KUR_YEREL, H.KUR_RAPOR, H.RAPOR_TUTAR, "
    "H.DOVIZID, H.SUBEID, H.EVRAKNO, H.TARIH, H.TAKSITNO FROM CARI_HAREKET H JOIN CARI C ON "
    "C.ID = H.CARIID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = "
    "'2026-01-01' ORDER BY C.KOD, H.DOVIZID, H.ISLEMTIPI, H.TARIH";

// Closing rows of the source by the document numbers of the items they pair.
constexpr const char* kClosingRows =
    "SELECT HD.EVRAKNO, HC.EVRAKNO, M.TUTAR, M.OWN_BOLUMID, M.DOVIZID, M.SUBEID FROM "
    "ODEMETAHSILAT M JOIN ODEMETAHSILAT D ON D.ID = M.OWNERID JOIN CARI_HAREKET HD ON HD.ID = "
    "D.FISHARID JOIN ODEMETAHSILAT C ON C.ID = M.SUBOWNERID JOIN CARI_HAREKET HC ON HC.ID = "
    "C.FISHARID WHERE M.BA = 2 ORDER BY 1, 2";

class OpenItemsTest : public BalancesTest {
 protected:
  void SetUp() override {
    BalancesTest::SetUp();
    SourceSql(kSource);
    RebuildSourceCariTotals();
    InstallOdemeTahsilatSelect(Source());
  }

  void LinkCards() {
    Link({{LinkNo::kCurrencies, 1, 5},
          {LinkNo::kCurrencies, 2, 6},
          {LinkNo::kCurrencies, 3, 7},
          {LinkNo::kBranches, 1, 7},
          {LinkNo::kBranches, 2, 8},
          {LinkNo::kCurrentAccounts, 31, 41},
          {LinkNo::kCurrentAccounts, 32, 42},
          {LinkNo::kCurrentAccounts, 33, 43},
          {LinkNo::kCurrentAccounts, 34, 44},
          {LinkNo::kCurrentAccounts, 35, 45},
          {LinkNo::kCurrentAccounts, 36, 46},
          {LinkNo::kCurrentAccounts, 37, 47},
          {LinkNo::kCurrentAccounts, 38, 48}});
  }
};

class OpenItemsCardsRun : public OpenItemsTest {
 protected:
  void SetUp() override {
    OpenItemsTest::SetUp();
    TargetSql(kTarget);
    LinkCards();
  }
};

TEST_F(OpenItemsCardsRun, AClosingThatFailsKeepsTheAccountsClosingsBeforeIt) {
  // The second closing of K100 (40 against K-3) is refused by the source.
  SourceSql(
      "CREATE EXCEPTION E_KAPAMA 'kapama reddedildi';"
      "CREATE TRIGGER KAPAMA_RED FOR ODEMETAHSILAT BEFORE INSERT AS BEGIN IF (NEW.BA = 2 AND "
      "NEW.TUTAR = 40) THEN EXCEPTION E_KAPAMA; END;");
  std::vector<int> accounts{31, 32, 37};
  ctx.RowCount = 3;
  EXPECT_TRUE(CloseMatchingDocuments(ctx, accounts));
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings.front().find("kapama reddedildi"), std::string::npos);
  // K100's first closing stays committed; the accounts after it are closed as ever.
  db::Attachment other = db::Attachment::Open(sourcePath, ServerAccount());
  db::Transaction tr(other);
  EXPECT_EQ(QueryRows(tr, kClosingRows),
            (Rows{"K-1|K-2|60.0000|13200|1|1", "L-1|L-3|20.0000|13200|2|1",
                  "S-1|S-2|99.0000|13200|2|1"}));
}

TEST_F(OpenItemsCardsRun, OpenInstalmentsCarryEachOpenItemWithItsOwnAmountAndDueDate) {
  // "Bakiye Aktarılsın" was chosen, but M300's instalments are still open.
  TransferCariBalances(ctx, words::kNetBalance);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  EXPECT_TRUE(ctx.Out.Warnings.empty()) << ctx.Out.Warnings.front();
  EXPECT_FALSE(ctx.Facts.InstallmentBondsFound);

  // Document closing wrote closing rows into the source and committed them: the invoice of 100
  // closed by 60 and 40, the dollar debit by the dollar credit only.
  EXPECT_EQ(QueryRows(Source(), kClosingRows),
            (Rows{"K-1|K-2|60.0000|13200|1|1", "K-1|K-3|40.0000|13200|1|1",
                  "L-1|L-3|20.0000|13200|2|1", "S-1|S-2|99.0000|13200|2|1"}));
  EXPECT_EQ(CommittedCount(sourcePath, "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE BA = 2"), 4);

  EXPECT_EQ(
      Committed(kOpeningRows),
      (Rows{
          // The second collection keeps 30 open.
          "K100|1|30.0000|30.0000|1.000000|25.000000|1.2000|5|7|DEVİR-1|2025-11-20|-1",
          // What is left of the dollar debit; the euro credit at the euro balance's rate.
          "L200|0|30.0000|1050.0000|35.000000|35.000000|30.0000|6|7|DEVİR-1|2025-12-01|-1",
          "L200|1|20.0000|760.0000|38.000000|38.000000|20.0000|7|7|DEVİR-1|2025-12-02|-1",
          // Instalments keep their numbers and due dates; their document number comes from
          // the opening line, from the invoice's instalment plan, or is the voucher's when the
          // line is gone.
          "M300|0|100.0000|100.0000|1.000000|25.000000|4.0000|5|8|TK-7|2025-12-15|1",
          "M300|0|100.0000|100.0000|1.000000|25.000000|4.0000|5|8|TK-7|2026-01-15|2",
          "M300|0|80.0000|80.0000|1.000000|25.000000|3.2000|5|8|TP-1|2026-01-20|1",
          "M300|0|100.0000|100.0000|1.000000|25.000000|4.0000|5|8|TK-7|2026-02-15|3",
          "M300|0|20.0000|20.0000|1.000000|25.000000|0.8000|5|8|DEVİR-2|2026-03-15|4",
          // Due after the transfer date: the balance up to February (210 dollars, 7850 TL);
          // the instalment due in March takes the balance up to December (110, 3850).
          "N400|0|100.0000|3738.1000|37.380952|37.380952|100.0001|6|7|DEVİR-1|2026-02-10|-1",
          "N400|0|10.0000|350.0000|35.000000|35.000000|10.0000|6|7|DEVİR-1|2026-03-01|1",
          // The balance's signs disagree: rates of the last dollar movement.
          "S700|0|1.0000|35.0000|35.000000|35.000000|1.0000|6|7|DEVİR-1|2025-11-05|-1",
      }));
  EXPECT_EQ(MismatchLines(), (Rows{"S700|Uyumsuz Dolar|1|35|1|BORÇ|USD"}));

  // P500 carried nothing and kept its earlier opening movement; R600's went although its zero
  // balance carried nothing.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM CARI_HAREKET WHERE ID IN (902, 903)"),
            (Rows{"902"}));
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT FISNO, KARTID, DOVIZID, IZAH, SUBEID FROM CARI_FIS ORDER BY FISNO"),
            (Rows{"DEVİR-1|41|-1|Devir İşlemi|7", "DEVİR-2|43|-1|Devir İşlemi|8"}));
  // Every carried item is linked to the item the movement created for it.
  EXPECT_EQ(Count(Target(),
                  "SELECT COUNT(*) FROM LINKTABLE L JOIN ODEMETAHSILAT O ON O.ID = L.HEDEFID "
                  "JOIN CARI_HAREKET H ON H.ID = O.FISHARID WHERE L.TBLNO = '180' AND "
                  "H.FISTIPI = 10"),
            11);
}

struct ModeCase {
  std::string_view mode;
  bool openInstalments;
  bool openItems;
};

class OpenItemsMode : public OpenItemsCardsRun, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(OpenItemsMode, FollowsTheChoiceUnlessInstalmentsAreOpen) {
  const ModeCase& c = GetParam();
  if (!c.openInstalments) SourceSql("UPDATE ODEMETAHSILAT SET TAKSITNO = -1");
  TransferCariBalances(ctx, c.mode);
  // Open items close documents in the source and write vouchers noted "Devir İşlemi".
  EXPECT_EQ(Count(Source(), "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE BA = 2") > 0, c.openItems);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM CARI_FIS WHERE IZAH = 'Devir İşlemi'") > 0,
            c.openItems);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM CARI_FIS"), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenItemsMode,
                         ::testing::Values(ModeCase{words::kNetBalance, false, false},
                                           ModeCase{words::kDebitAndCredit, false, false},
                                           ModeCase{words::kDueDates, false, true},
                                           ModeCase{words::kDebitAndCredit, true, true}));

TEST_F(OpenItemsCardsRun, AnAccountRolledBackLeavesNoVoucherBehindForTheNextOne) {
  // K100 opens the voucher of branch 1 and then fails; L200 of the same branch must not be put
  // on the voucher that the rollback took away.
  TargetSql(R"(CREATE EXCEPTION DEVIR_TEST_RED 'hareket reddedildi';
CREATE TRIGGER DEVIR_TEST_RED_BI FOR CARI_HAREKET ACTIVE BEFORE INSERT POSITION 9 AS
BEGIN IF (NEW.CARIID = 41) THEN EXCEPTION DEVIR_TEST_RED; END;)");
  TransferCariBalances(ctx, words::kDueDates);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("hareket reddedildi"), std::string::npos);
  EXPECT_EQ(Count(Target(),
                  "SELECT COUNT(*) FROM CARI_HAREKET H WHERE H.ISLEMTARIHI = '2026-01-01' AND "
                  "H.FISTIPI = 10 AND NOT EXISTS (SELECT 1 FROM CARI_FIS F WHERE F.ID = "
                  "H.OWNERID)"),
            0);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM CARI_HAREKET WHERE CARIID = 42"), 2);
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM CARI_HAREKET WHERE CARIID = 41"), 0);
}

// A movement run: the target is a copy of the source with the closed period's items removed.
class OpenItemsMovementRun : public OpenItemsTest {
 protected:
  void SetUp() override {
    OpenItemsTest::SetUp();
    // A December invoice paid in January: the payment's item stays in the copy.
    SourceSql(R"(
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 990, 1, 31, 'K100', 'K-4', '2025-12-20', 0, 90, 1, 1, 90, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
EXECUTE PROCEDURE CARI_HAREKET_INSUPD(1, 13100, 991, 2, 31, 'K100', 'K-5', '2026-01-10', 1, 50, 1, 1, 50, 25, '', -1, -1, -1, -1, -1, '', '', '', '', '', NULL, -1, 1, -1);
INSERT INTO ODEMETAHSILAT (ID, BA, CARIID, DOVIZID, OWN_BOLUMID, OWNERID, SUBOWNERID, TARIH, TUTAR, SUBEID)
  SELECT 600, 2, 31, 1, 13200, D.ID, C.ID, '2026-01-10', 50, 1 FROM ODEMETAHSILAT D, ODEMETAHSILAT C
  WHERE D.FISHARID = (SELECT ID FROM CARI_HAREKET WHERE EVRAKNO = 'K-4')
    AND C.FISHARID = (SELECT ID FROM CARI_HAREKET WHERE EVRAKNO = 'K-5');
)");
    RebuildSourceCariTotals();
    ctx.CloseConnections();
    std::filesystem::remove(targetPath);
    std::filesystem::copy_file(sourcePath, targetPath);
    ctx.Old.Connect(sourcePath, ServerAccount());
    ctx.New.Connect(targetPath, ServerAccount());
    ctx.In.CardsMode = false;
    ctx.Links.CreateLinkTable();
    RunStoredScript(Target(), scripts::kOdemeDelete);
    RunOdemeTahsilatSelectDelete(ctx.New, ctx.In.TransferDate, ctx.Out.Warnings);
  }
};

TEST_F(OpenItemsMovementRun, ClosingRowsArePointedAtTheNewItems) {
  TransferCariBalances(ctx, words::kDueDates);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  EXPECT_TRUE(ctx.Out.Warnings.empty()) << ctx.Out.Warnings.front();
  // Document closing took 40 of the December invoice K-4 (90) with the November collection; the
  // 50 left is carried, and the January payment's closing row now pairs the carried item with
  // the payment, each item showing the payment once.
  EXPECT_EQ(
      Committed("SELECT D.TUTAR, D.ODENENTUTAR, D.KALANTUTAR, H.FISTIPI, C.TUTAR, C.ODENENTUTAR, "
                "C.KALANTUTAR, M.TUTAR FROM ODEMETAHSILAT M JOIN ODEMETAHSILAT D ON D.ID = "
                "M.OWNERID JOIN CARI_HAREKET H ON H.ID = D.FISHARID JOIN ODEMETAHSILAT C ON C.ID "
                "= M.SUBOWNERID WHERE M.BA = 2 AND M.CARIID = 31"),
      (Rows{"50.0000|50.0000|0.0000|10|50.0000|50.0000|0.0000|50.0000"}));
  // Opening movements keep the source's IDs of accounts, currencies and branches: what is left
  // of the November invoice (100 - 20 - 70) and of K-4.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT H.CARIID, H.ISLEMTIPI, H.TUTAR, H.DOVIZID, H.SUBEID, H.TARIH FROM "
                      "CARI_HAREKET H WHERE H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' AND "
                      "H.CARIID = 31 ORDER BY H.TUTAR"),
            (Rows{"31|0|10.0000|1|1|2025-12-31", "31|0|50.0000|1|1|2025-12-20"}));
}

}  // namespace
}  // namespace devir::test
