// Cash, bank and pending POS balances: one voucher per cash box with a movement per currency, bank
// balances per currency and branch on the branches' vouchers, the sign test with the last
// movement's rates, the replacement of earlier opening entries, and the credit-card collections
// still at the POS on the transfer date.
#include <gtest/gtest.h>

#include "balances/opening_balances.h"
#include "support/balances_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Currencies 1 TL, 2 USD, 3 EUR; branches 1 and 2. Target: TL 5, USD 6, EUR 7, branches 7, 8.
constexpr const char* kSource = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'USD', 'Amerikan Doları');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (3, 'EUR', 'Avro');
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (41, 'K01', 'Merkez Kasa', 1, 1);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (42, 'K04', 'Döviz Kasası', 2, 1);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (43, 'K05', 'Yeni Kasa', 1, 2);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (44, 'K06', 'Kur Farkı Kasası', 2, 2);
-- K01: TL 300; dollars in and out the same (no movement, the voucher still comes).
INSERT INTO KASA_AYLIK VALUES (1, 41, 1, 2025, 6, 500, 200, 500, 200, 20, 8);
INSERT INTO KASA_AYLIK VALUES (2, 41, 2, 2025, 7, 10, 10, 350, 350, 10, 10);
INSERT INTO KASA_AYLIK VALUES (3, 41, 1, 2025, 0, 500, 200, 500, 200, 20, 8);
-- K04: dollars and euros.
INSERT INTO KASA_AYLIK VALUES (4, 42, 2, 2025, 3, 100, 0, 3500, 0, 100, 0);
INSERT INTO KASA_AYLIK VALUES (5, 42, 3, 2025, 9, 50, 0, 1900, 0, 47.5, 0);
-- K05: only January 2026.
INSERT INTO KASA_AYLIK VALUES (6, 43, 1, 2026, 1, 70, 0, 70, 0, 2.8, 0);
-- K06: a dollar debit whose local balance is a credit.
INSERT INTO KASA_AYLIK VALUES (7, 44, 2, 2025, 2, 100, 0, 3000, 0, 100, 0);
INSERT INTO KASA_AYLIK VALUES (8, 44, 2, 2025, 12, 0, 99, 0, 3465, 0, 99);
INSERT INTO KASA_HAREKET (ID, KASAID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (1, 44, 2, '2025-12-30', 34, 34);
INSERT INTO KASA_HAREKET (ID, KASAID, DOVIZID, ISLEMTARIHI, KUR_YEREL, KUR_RAPOR) VALUES (2, 44, 2, '2026-01-02', 41, 41);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (61, '1111', 'Ziraat', 1);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (62, '2222', 'Garanti', 2);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (63, '3333', 'Kapalı', 1);
-- 1111: TL in two branches; the POS and cheque columns are not cash.
INSERT INTO BANKA_AYLIK (ID, KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, AKTIF_NAKIT_ALACAK_RAPOR, POS_BEKLEYEN, KESILEN_CEK) VALUES (1, 61, 1, 1, 2025, 5, 1000, 400, 1000, 400, 40, 16, 77, 88);
INSERT INTO BANKA_AYLIK (ID, KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, AKTIF_NAKIT_ALACAK_RAPOR) VALUES (2, 61, 1, 2, 2025, 8, 200, 0, 200, 0, 8, 0);
-- 2222: dollars in branch 1 (the voucher of 1111's branch), euros in branch 2 whose signs
-- disagree without a movement to take rates from.
INSERT INTO BANKA_AYLIK (ID, KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, AKTIF_NAKIT_ALACAK_RAPOR) VALUES (3, 62, 2, 1, 2025, 8, 10, 0, 350, 0, 10, 0);
INSERT INTO BANKA_AYLIK (ID, KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK, AKTIF_NAKIT_BORC_YEREL, AKTIF_NAKIT_ALACAK_YEREL, AKTIF_NAKIT_BORC_RAPOR, AKTIF_NAKIT_ALACAK_RAPOR) VALUES (4, 62, 3, 2, 2025, 8, 0, 5, 10, 0, 0, 5);
INSERT INTO BANKA_AYLIK (ID, KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC) VALUES (5, 63, 1, 1, 2025, 8, 10);
)";

// Besides every card under new IDs, the target holds leftovers of an earlier run: cash vouchers
// ESKİ-1 and ESKİ-2 of box 51 (section 13130, FISTIP 10) and two movements of account 71, only one
// of them with FISTIPI 10. The generator at 1000 keeps new voucher IDs away from 901 and 902.
// Account 73 is the one with DURUM 0, and the bank test expects no movement for it.
constexpr const char* kTarget = R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (5, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (6, 'USD', 'Amerikan Doları');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (7, 'EUR', 'Avro');
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (51, 'K01', 'Merkez Kasa', 5, 7);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (52, 'K04', 'Döviz Kasası', 6, 7);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (53, 'K05', 'Yeni Kasa', 5, 8);
INSERT INTO KASA (ID, KOD, ADI, DOVIZID, SUBEID) VALUES (54, 'K06', 'Kur Farkı Kasası', 6, 8);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (71, '1111', 'ZİRAAT BANKASI', 5);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (72, '2222', 'Garanti', 6);
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID, DURUM) VALUES (73, '3333', 'Kapalı', 5, 0);
-- Earlier opening entries: two vouchers of K01 with a movement each, a bank movement of 1111.
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, KARTID) VALUES (901, 13130, 10, 'ESKİ-1', 51);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, KARTID) VALUES (902, 13130, 10, 'ESKİ-2', 51);
INSERT INTO KASA_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, KASAID, TUTAR) VALUES (901, 13130, 10, 901, 51, 11);
INSERT INTO KASA_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, KASAID, TUTAR) VALUES (902, 13130, 10, 902, 51, 12);
INSERT INTO BANKA_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, HESAPID, TUTAR) VALUES (901, 13160, 10, 903, 71, 13);
INSERT INTO BANKA_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, HESAPID, TUTAR) VALUES (902, 13160, 1, 904, 71, 14);
SET GENERATOR CARI_FIS_ID_GEN TO 1000;
)";

// Fixture for every test below; each test runs one transfer on the data SetUp loads.
class TreasuryTest : public BalancesTest {
 protected:
  void SetUp() override {
    BalancesTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    // Each triple is (kind, source ID, target ID): box 41 (K01) maps to 51, account 62 (2222) to
    // 72 and branch 2 to 8. The expected rows show target IDs through these links.
    Link({{LinkNo::kCurrencies, 1, 5},
          {LinkNo::kCurrencies, 2, 6},
          {LinkNo::kCurrencies, 3, 7},
          {LinkNo::kBranches, 1, 7},
          {LinkNo::kBranches, 2, 8},
          {LinkNo::kCashBoxes, 41, 51},
          {LinkNo::kCashBoxes, 42, 52},
          {LinkNo::kCashBoxes, 43, 53},
          {LinkNo::kCashBoxes, 44, 54},
          {LinkNo::kBankAccounts, 61, 71},
          {LinkNo::kBankAccounts, 62, 72},
          {LinkNo::kBankAccounts, 63, 73}});
  }
};

// K01's June row nets 500 debit minus 200 credit to 300 TL. Its local amount is 300 and its report
// amount is 20 − 8 = 12, so the report rate is 300 / 12 = 25. K01's AY 0 row repeats June, yet the
// expected amount stays 300. Its dollar row nets to zero, so the voucher gets no dollar movement.
// K05's only row is January 2026, so it gets no voucher. Vouchers are numbered DEVİR-1 to DEVİR-3
// in box order.
TEST_F(TreasuryTest, CashBoxesGetOneVoucherWithANetMovementPerCurrency) {
  TransferCashBalances(ctx);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  EXPECT_EQ(
      Committed("SELECT K.KOD, F.FISNO, F.DOVIZID, F.SUBEID, F.ADI, F.IZAH FROM CARI_FIS F "
                "JOIN KASA K ON K.ID = F.KARTID WHERE F.BOLUMID = 13130 ORDER BY F.FISNO"),
      (Rows{"K01|DEVİR-1|5|7|Merkez Kasa|Devir İşlemi", "K04|DEVİR-2|6|7|Döviz Kasası|Devir İşlemi",
            "K06|DEVİR-3|6|8|Kur Farkı Kasası|Devir İşlemi",
            // Only one earlier voucher of a box goes per run.
            "K01|ESKİ-2|-1|-1|<null>|<null>"}));
  // K04 derives rates per currency: for euros, 1900 local over 50 gives 38 and 1900 over 47.5
  // report gives 40. K06 nets to a 100 − 99 = 1 dollar debit but a 3000 − 3465 = −465 local
  // credit. With the signs at odds, the amounts are rebuilt from the 2025-12-30 movement's rate of
  // 34; the 2026-01-02 movement falls past the transfer date.
  EXPECT_EQ(
      QueryRows(Target(),
                "SELECT K.KOD, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.KUR_YEREL, H.KUR_RAPOR, "
                "H.RAPOR_TUTAR, H.DOVIZID, H.SUBEID, H.EVRAKNO, H.ISLEMTARIHI, H.IZAH FROM "
                "KASA_HAREKET H JOIN KASA K ON K.ID = H.KASAID JOIN CARI_FIS F ON F.ID = "
                "H.OWNERID WHERE H.FISTIPI = 10 ORDER BY K.KOD, H.EVRAKNO, H.DOVIZID"),
      (Rows{
          // The earlier voucher that stayed, with its movement.
          "K01|0|12.0000|0.0000|0.000000|0.000000|0.0000|-1|-1|<null>|<null>|<null>",
          "K01|0|300.0000|300.0000|1.000000|25.000000|12.0000|5|7|DEVİR-1|2026-01-01|"
          "Devir İşlemi",
          "K04|0|100.0000|3500.0000|35.000000|35.000000|100.0000|6|7|DEVİR-2|2026-01-01|"
          "Devir İşlemi",
          "K04|0|50.0000|1900.0000|38.000000|40.000000|47.5000|7|7|DEVİR-2|2026-01-01|"
          "Devir İşlemi",
          // The last dollar movement before the transfer date gives the rates.
          "K06|0|1.0000|34.0000|34.000000|34.000000|1.0000|6|8|DEVİR-3|2026-01-01|"
          "Devir İşlemi",
      }));
  // Each mismatch line reads code, name, amount, local amount, report amount, side and currency
  // symbol; K06 is the only box whose signs disagreed.
  EXPECT_EQ(MismatchLines(), (Rows{"K06|Kur Farkı Kasası|1|34|1|BORÇ|USD"}));
}

// Account 1111 nets 1000 − 400 = 600 in branch 1 and 200 in branch 2, each with a report rate of
// 25; its POS_BEKLEYEN 77 and KESILEN_CEK 88 are left out. Each branch gets one voucher on 1111,
// and 2222's rows go on the voucher of their branch, so its dollars land on DEVİR-1 and its euros
// on DEVİR-2.
TEST_F(TreasuryTest, BankAccountsGetNetMovementsPerCurrencyAndBranch) {
  TransferBankBalances(ctx);
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  // 2222's euro row is a 5 credit in transaction currency (ISLEMTIPI 1) but a 10 debit locally.
  // With no movement to take rates from, the movement keeps the amount 5 and gets zero local
  // amount and rates.
  EXPECT_EQ(
      Committed("SELECT B.HESNO, H.ISLEMTIPI, H.TUTAR, H.YEREL_TUTAR, H.KUR_YEREL, H.KUR_RAPOR, "
                "H.DOVIZID, H.SUBEID, H.EVRAKNO, F.SUBEID FROM BANKA_HAREKET H JOIN BANKA_HESAP "
                "B ON B.ID = H.HESAPID JOIN CARI_FIS F ON F.ID = H.OWNERID WHERE H.FISTIPI = 10 "
                "ORDER BY B.HESNO, H.DOVIZID, H.SUBEID"),
      (Rows{"1111|0|600.0000|600.0000|1.000000|25.000000|5|7|DEVİR-1|7",
            "1111|0|200.0000|200.0000|1.000000|25.000000|5|8|DEVİR-2|8",
            "2222|0|10.0000|350.0000|35.000000|35.000000|6|7|DEVİR-1|7",
            // Euros: transaction credit, local debit, no movement for rates.
            "2222|1|5.0000|0.0000|0.000000|0.000000|7|8|DEVİR-2|8"}));
  // The earlier opening movement went, its voucher's other movement stayed.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM BANKA_HAREKET WHERE ID IN (901, 902)"),
            (Rows{"902"}));
  // The vouchers take ADI from the source account's bank name 'Ziraat', not from the target's
  // 'ZİRAAT BANKASI'.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT FISNO, KARTID, ADI, DOVIZID, IZAH FROM CARI_FIS WHERE "
                      "BOLUMID = 13160 ORDER BY FISNO"),
            (Rows{"DEVİR-1|71|Ziraat|5|Devir İşlemi", "DEVİR-2|71|Ziraat|5|Devir İşlemi"}));
  // A bank account row names the account number and the bank.
  EXPECT_EQ(MismatchLines(), (Rows{"2222|Garanti|5|0|0|ALACAK|EUR"}));
}

// The trigger raises DEVIR_TEST_RED for any cash movement on box 52 (K04). The run reports the
// family as failed and passes on the exception text as a warning, while K01's 300 TL movement
// stays committed.
TEST_F(TreasuryTest, FailureReportsTheTableAndKeepsWhatWasCommitted) {
  TargetSql(R"(CREATE EXCEPTION DEVIR_TEST_RED 'kasa reddedildi';
CREATE TRIGGER DEVIR_TEST_RED_BI FOR KASA_HAREKET ACTIVE BEFORE INSERT POSITION 9 AS
BEGIN IF (NEW.KASAID = 52) THEN EXCEPTION DEVIR_TEST_RED; END;)");
  TransferCashBalances(ctx);
  EXPECT_EQ(ctx.Out.ReportLines, (Rows{"Kasa Bakiye tanımları aktarılamadı!"}));
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("kasa reddedildi"), std::string::npos);
  EXPECT_EQ(Committed("SELECT KASAID, TUTAR FROM KASA_HAREKET WHERE ISLEMTARIHI = '2026-01-01'"),
            (Rows{"51|300.0000"}));
}

// Credit-card collections of bank account 1111 (source 61) and a customer (source 11, target 21).
constexpr const char* kPosSource = R"(
INSERT INTO CARI (ID, KOD, ADI) VALUES (11, 'A100', 'Alfa Ticaret');
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, ADI, TUTAR, DOVIZID, KUR_YEREL, YEREL_TUTAR, KUR_RAPOR, CI_KARTID, CI_ADI, CI_TUTAR, CI_DOVIZID, POSAKTARFISID, MUHFISID, KDV_MATRAHI, KKISLEMTAR, KKVADE, OZELGRUP1, IZAH, SUBEID, YETKIKODID)
  VALUES (1, 13160, 18, 'KK-1', '2025-12-20', 61, 'Ziraat', 150.25, 1, 1, 150.25, 25, 11, 'Alfa', 150.25, 1, -1, 77, 12.5, '2025-12-20 10:30:00', '2026-01-19 00:00:00', 3, 'KREDİ KARTI', 2, 1);
-- moved to the bank on the transfer date: still pending
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR, DOVIZID, CI_KARTID, POSAKTARFISID) VALUES (2, 13160, 18, 'KK-2', '2025-12-10', 61, 80, 1, 11, 10);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR) VALUES (10, 13160, 22, 'AK-1', '2026-01-01', 61, 80);
-- moved the day before: not pending
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR, DOVIZID, CI_KARTID, POSAKTARFISID) VALUES (3, 13160, 18, 'KK-3', '2025-12-05', 61, 90, 1, 11, 11);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR) VALUES (11, 13160, 22, 'AK-2', '2025-12-31', 61, 90);
-- taken after the transfer date, and a bank voucher of another type
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR, DOVIZID, POSAKTARFISID) VALUES (4, 13160, 18, 'KK-4', '2026-01-03', 61, 70, 1, -1);
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR, DOVIZID, POSAKTARFISID) VALUES (5, 13160, 1, 'HV-1', '2025-12-03', 61, 60, 1, -1);
-- instalments on the card of a customer without a card of its own
INSERT INTO CARI_FIS (ID, BOLUMID, FISTIP, FISNO, FISTAR, KARTID, TUTAR, DOVIZID, CI_KARTID, CI_ADI, POSAKTARFISID) VALUES (6, 13160, 21, 'KK-6', '2025-11-30', 61, 300, 1, -1, 'PEŞİN MÜŞTERİ', -1);
)";

// An earlier run's carried POS voucher 950, marked by OWN_BOLUMID 11700 and OWN_FISTIP 99, has a
// bank movement pointing at it; the test expects that movement to be gone after the run.
constexpr const char* kPosTarget = R"(
INSERT INTO CARI (ID, KOD, ADI) VALUES (21, 'A100', 'Alfa Ticaret A.Ş.');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (9, 1, 'G3', 'Üçüncü');
-- a POS voucher an earlier run carried, with a movement of its own
INSERT INTO CARI_FIS (ID, OWN_BOLUMID, OWN_FISTIP, BOLUMID, FISTIP, FISNO, KARTID) VALUES (950, 11700, 99, 13160, 18, 'DEVİR-0', 71);
INSERT INTO BANKA_HAREKET (ID, OWN_BOLUMID, FISTIPI, OWNERID, HESAPID, TUTAR) VALUES (950, 13160, 18, 950, 71, 5);
)";

// Carried POS vouchers are found by OWN_BOLUMID 11700; the columns cover both the remapped
// references and the fields copied as they are.
constexpr const char* kCarriedPos =
    "SELECT FISNO, OWN_BOLUMID, OWN_FISTIP, OWNERID, BOLUMID, FISTIP, FISTAR, KARTID, ADI, TUTAR, "
    "DOVIZID, CI_KARTID, CI_ADI, CI_DOVIZID, POSAKTARFISID, MUHFISID, KDV_MATRAHI, KKISLEMTAR, "
    "OZELGRUP1, IZAH, SUBEID, YETKIKODID FROM CARI_FIS WHERE OWN_BOLUMID = 11700 ORDER BY FISNO";

// Among the source POS collections of account 61, three are pending: KK-1 (before the date, not
// yet moved), KK-2 (moved by AK-1 on the transfer date itself) and KK-6 (type 21, no customer
// card). Three are not: KK-3 (moved on 2025-12-31), KK-4 (taken on 2026-01-03) and HV-1 (type 1).
TEST_F(TreasuryTest, PendingPosCollectionsAreCopiedAsVouchersOfTheirOwn) {
  SourceSql(kPosSource);
  TargetSql(kPosTarget);
  // Customer 11, group 3 and authorisation code 1 need links for KK-1's CI_KARTID, OZELGRUP1 and
  // YETKIKODID; its SUBEID 2 goes through the fixture's branch link to 8.
  Link({{LinkNo::kCurrentAccounts, 11, 21},
        {LinkNo::kGroups, 3, 9},
        {LinkNo::kAuthorizationCodes, 1, 4}});
  EXPECT_TRUE(TransferPosPending(ctx));
  EXPECT_TRUE(ctx.Out.ReportLines.empty());
  // In a card run the references are mapped: 61 to 71, currency 1 to 5, and customer 11 to 21 with
  // the target's name. FISTAR becomes the transfer date, and POSAKTARFISID and MUHFISID drop to
  // -1, so KK-2's link to AK-1 is not kept. KDV_MATRAHI and KKISLEMTAR are copied unchanged.
  EXPECT_EQ(Committed(kCarriedPos),
            (Rows{"DEVİR-1|11700|99|-1|13160|18|2026-01-01|71|ZİRAAT BANKASI|150.2500|5|21|Alfa "
                  "Ticaret A.Ş.|5|-1|-1|12.5000|2025-12-20 10:30:00|9|KREDİ KARTI|8|4",
                  "DEVİR-2|11700|99|-1|13160|18|2026-01-01|71|ZİRAAT BANKASI|80.0000|5|21|Alfa "
                  "Ticaret A.Ş.|-1|-1|-1|0.0000|<null>|-1|<null>|-1|-1",
                  "DEVİR-3|11700|99|-1|13160|21|2026-01-01|71|ZİRAAT BANKASI|300.0000|5|-1|PEŞİN "
                  "MÜŞTERİ|-1|-1|-1|0.0000|<null>|-1|<null>|-1|-1"}));
  // The earlier run's voucher went with its movement.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM BANKA_HAREKET WHERE ID = 950"), 0);
}

TEST_F(TreasuryTest, PendingPosCollectionsKeepTheirBankTransferInAMovementRun) {
  // A movement run's target is the source's copy: the IDs are the same there.
  SourceSql(kPosSource);
  // The target holds account 61 and customer 11 under their source IDs, as a copy of the source
  // would.
  TargetSql(R"(
INSERT INTO BANKA_HESAP (ID, HESNO, BANKAADI, DOVIZID) VALUES (61, '1111-S', 'Ziraat', 1);
INSERT INTO CARI (ID, KOD, ADI) VALUES (11, 'A100', 'Alfa Ticaret');
)");
  // With CardsMode false the run is a movement run: KARTID 61 and CI_KARTID 11 stay as they are,
  // and KK-2 keeps POSAKTARFISID 10, the ID of its bank transfer AK-1.
  ctx.In.CardsMode = false;
  EXPECT_TRUE(TransferPosPending(ctx));
  EXPECT_EQ(Committed("SELECT FISNO, KARTID, CI_KARTID, POSAKTARFISID FROM CARI_FIS WHERE "
                      "OWN_BOLUMID = 11700 ORDER BY FISNO"),
            (Rows{"DEVİR-1|61|11|-1", "DEVİR-2|61|11|10", "DEVİR-3|61|-1|-1"}));
}

}  // namespace
}  // namespace devir::test
