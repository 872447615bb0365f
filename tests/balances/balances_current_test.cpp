// Current-account balances carried from monthly totals: net and debit-and-credit movements per
// currency and branch on the branches' "DEVİR-" vouchers, the months that count, the sign test
// with one account per kind of disagreement, and a repeat run replacing the opening movements.
#include <gtest/gtest.h>

#include <regex>

#include "balances/opening_balances.h"
#include "options/option_tree.h"
#include "support/balances_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Source cards and their totals. Currencies 1 TL, 2 USD; branches 1 and 2. The target knows them
// under other IDs (TL 5, USD 6, branches 7 and 8, accounts 21 and up).
constexpr const char* kSource = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'USD', 'Amerikan Doları');
INSERT INTO CARI (ID, KOD, ADI) VALUES (11, 'A100', 'Alfa Ticaret');
INSERT INTO CARI (ID, KOD, ADI) VALUES (12, 'B200', 'Beta Ltd');
INSERT INTO CARI (ID, KOD, ADI) VALUES (13, 'C300', 'Ceren Gıda');
INSERT INTO CARI (ID, KOD, ADI) VALUES (14, 'D400', 'Dolar Borçlu A.Ş.');
INSERT INTO CARI (ID, KOD, ADI) VALUES (15, 'E500', 'Ege''nin Rapor Farkı');
INSERT INTO CARI (ID, KOD, ADI) VALUES (16, 'F600', 'Pasif Hedefte');
INSERT INTO CARI (ID, KOD, ADI) VALUES (17, 'G700', 'Karşılıksız');
INSERT INTO CARI (ID, KOD, ADI) VALUES (18, 'H800', 'Dolar Alacaklı');
-- A100, TL, branch 1: December 2024 and two months of 2025 count; January 2026 and the
-- running rows (month 0, year 0) do not.
INSERT INTO CARI_AYLIK VALUES (1, 11, 1, 1, 2024, 12, 40, 0, 40, 0, 1.6, 0);
INSERT INTO CARI_AYLIK VALUES (2, 11, 1, 1, 2025, 3, 60, 0, 60, 0, 2.4, 0);
INSERT INTO CARI_AYLIK VALUES (3, 11, 1, 1, 2025, 11, 0, 30, 0, 30, 0, 1.2);
INSERT INTO CARI_AYLIK VALUES (4, 11, 1, 1, 2026, 1, 500, 0, 500, 0, 20, 0);
INSERT INTO CARI_AYLIK VALUES (5, 11, 1, 1, 2025, 0, 100, 30, 100, 30, 4, 1.2);
INSERT INTO CARI_AYLIK VALUES (6, 11, 1, 1, 0, 0, 999, 0, 999, 0, 40, 0);
-- B200: dollars in branch 1, a TL credit in branch 2.
INSERT INTO CARI_AYLIK VALUES (7, 12, 2, 1, 2025, 6, 50, 0, 1750, 0, 50, 0);
INSERT INTO CARI_AYLIK VALUES (8, 12, 1, 2, 2025, 7, 0, 200, 0, 200, 0, 8);
-- C300: debit and credit equal.
INSERT INTO CARI_AYLIK VALUES (9, 13, 1, 1, 2025, 5, 80, 80, 80, 80, 3.2, 3.2);
-- D400: a dollar debit whose local balance is a credit.
INSERT INTO CARI_AYLIK VALUES (10, 14, 2, 1, 2025, 2, 100, 0, 3000, 0, 100, 0);
INSERT INTO CARI_AYLIK VALUES (11, 14, 2, 1, 2025, 12, 0, 99, 0, 3465, 0, 99);
-- E500: TL debit and local debit, reporting credit; no movement to take rates from.
INSERT INTO CARI_AYLIK VALUES (12, 15, 1, 2, 2025, 4, 10, 5, 10, 5, 1, 2);
-- F600, G700: totals the target cannot take.
INSERT INTO CARI_AYLIK VALUES (13, 16, 1, 1, 2025, 4, 10, 0, 10, 0, 0.4, 0);
INSERT INTO CARI_AYLIK VALUES (14, 17, 1, 1, 2025, 4, 10, 0, 10, 0, 0.4, 0);
-- H800: a dollar credit whose local balance is a debit.
INSERT INTO CARI_AYLIK VALUES (15, 18, 2, 2, 2025, 2, 99, 0, 3465, 0, 99, 0);
INSERT INTO CARI_AYLIK VALUES (16, 18, 2, 2, 2025, 12, 0, 100, 0, 3000, 0, 100);
-- Movements the disagreeing balances take their rates from: the last dollar movement before
-- the transfer date (not a later one, not one in another currency).
INSERT INTO CARI_HAREKET (ID, CARIID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (1, 14, 2, '2025-12-20', 35, 35);
INSERT INTO CARI_HAREKET (ID, CARIID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (2, 14, 2, '2025-11-20', 33, 33);
INSERT INTO CARI_HAREKET (ID, CARIID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (3, 14, 2, '2026-01-05', 40, 40);
INSERT INTO CARI_HAREKET (ID, CARIID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (4, 14, 1, '2025-12-28', 1, 36);
INSERT INTO CARI_HAREKET (ID, CARIID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (5, 18, 2, '2025-11-30', 34.5, 34.5);
)";

// Target cards; A100 has an opening movement of an earlier run and a movement of its own.
constexpr const char* kTarget = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (5, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (6, 'USD', 'Amerikan Doları');
INSERT INTO CARI (ID, KOD, ADI) VALUES (21, 'A100', 'Alfa Ticaret');
INSERT INTO CARI (ID, KOD, ADI) VALUES (22, 'B200', 'Beta Ltd');
INSERT INTO CARI (ID, KOD, ADI) VALUES (23, 'C300', 'Ceren Gıda');
INSERT INTO CARI (ID, KOD, ADI) VALUES (24, 'D400', 'Dolar Borçlu A.Ş.');
INSERT INTO CARI (ID, KOD, ADI) VALUES (25, 'E500', 'Ege''nin Rapor Farkı');
INSERT INTO CARI (ID, KOD, ADI, DURUM) VALUES (26, 'F600', 'Pasif Hedefte', 0);
INSERT INTO CARI (ID, KOD, ADI) VALUES (27, 'G700', 'Karşılıksız');
INSERT INTO CARI (ID, KOD, ADI) VALUES (28, 'H800', 'Dolar Alacaklı');
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, TUTAR, ISLEMTARIHI) VALUES (900, 13100, 10, 21, 999, '2025-01-01');
INSERT INTO CARI_HAREKET (ID, OWN_BOLUMID, FISTIPI, CARIID, TUTAR, ISLEMTARIHI) VALUES (901, 13100, 1, 21, 12, '2026-01-02');
SET GENERATOR CARI_HAREKET_ID_GEN TO 1000;
)";

// Opening movements of the target: account, side, amount, local amount, rates, reporting
// amount, currency, branch, document number, due date, instalment, note.
constexpr const char* kOpeningRows =
    "SELECT C.KOD, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.KUR_YEREL, H.KUR_RAPOR, H.RAPOR_TUTAR, "
    "H.DOVIZID, H.SUBEID, H.EVRAKNO, H.TARIH, H.TAKSITNO, H.IZAH FROM CARI_HAREKET H JOIN CARI C "
    "ON C.ID = H.CARIID WHERE H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 "
    "ORDER BY C.KOD, H.DOVIZID, H.ISLEMTIPI";

class CariBalancesTest : public BalancesTest {
 protected:
  void SetUp() override {
    BalancesTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    Link({{LinkNo::kCurrencies, 1, 5},
          {LinkNo::kCurrencies, 2, 6},
          {LinkNo::kBranches, 1, 7},
          {LinkNo::kBranches, 2, 8},
          {LinkNo::kCurrentAccounts, 11, 21},
          {LinkNo::kCurrentAccounts, 12, 22},
          {LinkNo::kCurrentAccounts, 13, 23},
          {LinkNo::kCurrentAccounts, 14, 24},
          {LinkNo::kCurrentAccounts, 15, 25},
          {LinkNo::kCurrentAccounts, 16, 26},
          {LinkNo::kCurrentAccounts, 18, 28}});
  }
};

TEST_F(CariBalancesTest, NetBalancesPerCurrencyAndBranchOnTheBranchesVouchers) {
  TransferCariBalances(ctx, words::kNetBalance);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  EXPECT_EQ(Committed(kOpeningRows),
            (Rows{
                // 40 + 60 - 30; local the same; reporting 4 - 1.2 = 2.8 at 70 / 2.8 = 25.
                "A100|0|70.0000|70.0000|1.000000|25.000000|2.8000|5|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                "B200|1|200.0000|200.0000|1.000000|25.000000|8.0000|5|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "B200|0|50.0000|1750.0000|35.000000|35.000000|50.0000|6|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                // Rates of the last dollar movement before the transfer date: 35 × 1.
                "D400|0|1.0000|35.0000|35.000000|35.000000|1.0000|6|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                // No movement to take rates from: local amount and both rates 0.
                "E500|0|5.0000|0.0000|0.000000|0.000000|0.0000|5|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "H800|1|1.0000|34.5000|34.500000|34.500000|1.0000|6|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
            }));
  // One voucher per branch, named after the first account that needed it, without totals.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT FISNO, BOLUMID, FISTIP, FISTAR, KARTID, ADI, CI_KARTID, DOVIZID, "
                      "TUTAR, IZAH, SUBEID FROM CARI_FIS ORDER BY FISNO"),
            (Rows{"DEVİR-1|13100|10|2026-01-01|21|Alfa Ticaret|21|5|0.0000||7",
                  "DEVİR-2|13100|10|2026-01-01|22|Beta Ltd|22|5|0.0000||8"}));
  // The earlier opening movement went; the account's other movement stayed.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM CARI_HAREKET WHERE ID IN (900, 901)"), 1);
  EXPECT_EQ(MismatchLines(), (Rows{"D400|Dolar Borçlu A.Ş.|1|35|1|BORÇ|USD",
                                   "E500|Ege'nin Rapor Farkı|5|0|0|BORÇ|TL",
                                   "H800|Dolar Alacaklı|1|34.5|1|ALACAK|USD"}));
}

TEST_F(CariBalancesTest, DebitAndCreditCarriedApartFromTheTotals) {
  TransferCariBalances(ctx, words::kDebitAndCredit);
  EXPECT_EQ(Committed(kOpeningRows),
            (Rows{
                "A100|0|100.0000|100.0000|1.000000|25.000000|4.0000|5|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                "A100|1|30.0000|30.0000|1.000000|25.000000|1.2000|5|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                "B200|1|200.0000|200.0000|1.000000|25.000000|8.0000|5|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "B200|0|50.0000|1750.0000|35.000000|35.000000|50.0000|6|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                // Equal debit and credit: nothing, also in this mode (C300). A disagreeing
                // balance is listed, but its movements come from the totals as they are.
                "D400|0|100.0000|3000.0000|30.000000|30.000000|100.0000|6|7|DEVİR-1|2026-01-01|"
                "-1|Devir İşlemi",
                "D400|1|99.0000|3465.0000|35.000000|35.000000|99.0000|6|7|DEVİR-1|2026-01-01|-1|"
                "Devir İşlemi",
                "E500|0|10.0000|10.0000|1.000000|10.000000|1.0000|5|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "E500|1|5.0000|5.0000|1.000000|2.500000|2.0000|5|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "H800|0|99.0000|3465.0000|35.000000|35.000000|99.0000|6|8|DEVİR-2|2026-01-01|-1|"
                "Devir İşlemi",
                "H800|1|100.0000|3000.0000|30.000000|30.000000|100.0000|6|8|DEVİR-2|2026-01-01|"
                "-1|Devir İşlemi",
            }));
  EXPECT_EQ(ctx.Out.Mismatches->size(), 3u);
}

TEST_F(CariBalancesTest, SingleCurrencyCheckLeavesTheReportingCurrencyOut) {
  ctx.Facts.SingleCurrencyCheck = true;
  TransferCariBalances(ctx, words::kNetBalance);
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT H.TUTAR, H.YEREL_TUTAR, H.KUR_YEREL, H.KUR_RAPOR FROM CARI_HAREKET "
                      "H WHERE H.CARIID = 25 AND H.FISTIPI = 10"),
            (Rows{"5.0000|5.0000|1.000000|5.000000"}));
  EXPECT_EQ(MismatchLines(), (Rows{"D400|Dolar Borçlu A.Ş.|1|35|1|BORÇ|USD",
                                   "H800|Dolar Alacaklı|1|34.5|1|ALACAK|USD"}));
}

TEST_F(CariBalancesTest, RepeatRunReplacesTheOpeningMovementsOnNewVouchers) {
  TransferCariBalances(ctx, words::kNetBalance);
  const Rows first = Committed(kOpeningRows);
  TransferCariBalances(ctx, words::kNetBalance);
  Rows second = Committed(kOpeningRows);
  ASSERT_EQ(second.size(), first.size());
  // The same movements, now on the second run's vouchers; the first run's vouchers, emptied,
  // are gone.
  for (std::string& row : second) {
    row = std::regex_replace(row, std::regex("DEVİR-3"), "DEVİR-1");
    row = std::regex_replace(row, std::regex("DEVİR-4"), "DEVİR-2");
  }
  EXPECT_EQ(second, first);
  EXPECT_EQ(QueryRows(Target(), "SELECT FISNO FROM CARI_FIS ORDER BY ID"),
            (Rows{"DEVİR-3", "DEVİR-4"}));
}

TEST_F(CariBalancesTest, FailureRollsBackTheAccountAndReportsTheTable) {
  // The target refuses opening movements of D400 (target 24) only.
  TargetSql(R"(CREATE EXCEPTION DEVIR_TEST_RED 'hareket reddedildi';
CREATE TRIGGER DEVIR_TEST_RED_BI FOR CARI_HAREKET ACTIVE BEFORE INSERT POSITION 9 AS
BEGIN IF (NEW.CARIID = 24) THEN EXCEPTION DEVIR_TEST_RED; END;)");
  TransferCariBalances(ctx, words::kNetBalance);
  EXPECT_EQ(ctx.Out.ReportLines, (Rows{"Cari Bakiye tanımları aktarılamadı!"}));
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("hareket reddedildi"), std::string::npos)
      << ctx.Out.Warnings[0];
  // Accounts committed before D400 keep their movements; the run stopped there.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT DISTINCT C.KOD FROM CARI_HAREKET H JOIN CARI C ON C.ID = H.CARIID "
                      "WHERE H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' ORDER BY 1"),
            (Rows{"A100", "B200"}));
}

TEST_F(CariBalancesTest, InstalmentBondTestLooksAtTheBondPayrollDate) {
  // An unpaid instalment tied to a customer bond (CSKART.TIP 1), closed by a bond payroll of
  // December: found; the same payroll dated in January: not.
  SourceSql(R"(
INSERT INTO CSKART (ID, TIP, PORTFOYNO) VALUES (1, '1', 'S-1');
INSERT INTO CSB_KART (ID, ISLEMTARIHI) VALUES (1, '2025-12-15');
INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, TUTAR, TAKSITNO, TAKSITCSKARTID) VALUES (1, 11, 0, 100, 1, 1);
INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, TUTAR, FISID) VALUES (2, 11, 1, 100, 1);
INSERT INTO ODEMETAHSILAT (ID, CARIID, BA, TUTAR, OWNERID, SUBOWNERID) VALUES (3, 11, 2, 100, 1, 2);
)");
  EXPECT_TRUE(InstallmentBondsExist(ctx));
  SourceSql("UPDATE CSB_KART SET ISLEMTARIHI = '2026-01-01'");
  EXPECT_FALSE(InstallmentBondsExist(ctx));
}

}  // namespace
}  // namespace devir::test
