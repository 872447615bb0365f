// The small-business ledger's period-start inventory: the period-end entries of the closing month
// copied when there are any, otherwise worked out per ledger card from the closing year's
// monthly totals; ledger cards and groups through their link numbers ("100", "3").
#include <gtest/gtest.h>

#include "balances/opening_balances.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kCards = R"(
INSERT INTO ISLDEF_HIZMAS (ID, KOD, TIP) VALUES (1, 'IH1', 0);
INSERT INTO ISLDEF_HIZMAS (ID, KOD, TIP) VALUES (2, 'IH2', 0);
INSERT INTO ISLDEF_HIZMAS (ID, KOD, TIP) VALUES (3, 'IH3', 0);
INSERT INTO ISLDEF_HIZMAS (ID, KOD, TIP) VALUES (4, 'IH4', 0);
)";

// Period-end entries of December (copied), of November and a period-start entry of the closing
// year (not copied).
constexpr const char* kPeriodEndEntries = R"(
INSERT INTO ISLDEFTER (ID, TIP, KAYITNO, KARTID, TARIH, FATNO, MIKTAR, EMTIA, TOPLAMTUTAR, ACIKLAMA, OZELGRUP1, OZELGRUP2) VALUES (1, 13, 5, 1, '2025-12-31', 'ENVANTER', 20, 1000, 1000, 'Sayım', 7, -1);
INSERT INTO ISLDEFTER (ID, TIP, KAYITNO, KARTID, TARIH, FATNO, MIKTAR, EMTIA, TOPLAMTUTAR, ACIKLAMA, OZELGRUP1, OZELGRUP2) VALUES (2, 13, 6, 2, '2025-12-31', 'ENVANTER', 3.5, 70.25, 70.25, 'Sayım', -1, 7);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (3, 13, 1, '2025-11-30', 1, 1);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (4, 12, 1, '2025-01-01', 1, 1);
)";

// Monthly totals of the closing year over all VAT rates (KDVORAN -1): card 1 started with 20
// units worth 1 000.00 and bought 80 for 4 000.00, 20 remain; card 2 has nothing left; card 3 is
// not linked; card 4 has 1 of 3 units worth 1 000.00. Rows of one rate and of the year before
// are not summed.
constexpr const char* kMonthlyTotals = R"(
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, DB_MATRAH, DB_MIKTAR, KALANMIKTAR) VALUES (1, 1, -1, 2025, 1, 1000, 20, 20);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (2, 1, -1, 2025, 5, 4000, 80, 80);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GLR_MIKTAR, KALANMIKTAR) VALUES (3, 1, -1, 2025, 9, 80, -80);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (4, 1, 20, 2025, 5, 4000, 80, 80);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (5, 1, -1, 2024, 5, 999, 9, 9);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (6, 2, -1, 2025, 2, 300, 10, 0);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (7, 3, -1, 2025, 2, 300, 10, 10);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, GLR_IADE_MATRAH, GLR_IADE_MIKTAR, KALANMIKTAR) VALUES (8, 4, -1, 2025, 12, 600, 2, 400, 1, 1);
)";

// The target: the ledger cards under IDs of their own, an earlier period-start entry of card 1
// and of card 2, one of a card the source does not name, one of February and an expense.
constexpr const char* kTarget = R"(
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (50, 12, 11, '2026-01-01', 99, 99);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (51, 12, 12, '2026-01-01', 98, 98);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (52, 12, 19, '2026-01-01', 97, 97);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (53, 12, 11, '2026-02-01', 96, 96);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (54, 1, 11, '2026-01-05', 1, 100);
SET GENERATOR ISLDEFTER_ID_GEN TO 100;
)";

constexpr const char* kPeriodStart =
    "SELECT KARTID, TARIH, MIKTAR, EMTIA, TOPLAMTUTAR, FATNO, ACIKLAMA, KAYITNO, OZELGRUP1, "
    "OZELGRUP2, OWNERID, GELIR_GIDER, KDVTUTAR FROM ISLDEFTER WHERE TIP = 12 ORDER BY KARTID, "
    "TARIH, ID";

class LedgerInventoryTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    ctx.In.TransferDate = {2026, 1, 1};
    SourceSql(kCards);
    TargetSql(kTarget);
    // Ledger cards come through their link number; card 3 has no counterpart.
    for (const auto& [source, target] : {std::pair{1, 11}, std::pair{2, 12}, std::pair{4, 14}})
      ctx.Links.LinkAdd(LinkNo::kLedgerCards, source, target);
    ctx.Links.LinkAdd(LinkNo::kGroups, 7, 70);
    ctx.New.CommitRetaining();
  }
};

TEST_F(LedgerInventoryTest, PeriodEndEntriesAreCopiedAsPeriodStartEntries) {
  SourceSql(kPeriodEndEntries);
  SourceSql(kMonthlyTotals);  // not read when there are period-end entries
  EXPECT_TRUE(TransferLedgerInventory(ctx, true));

  // January's earlier period-start entries make way; February's stays.
  EXPECT_EQ(
      Committed(kPeriodStart),
      (Rows{"11|2026-01-01|20.0000|1000.0000|1000.0000|ENVANTER|Sayım|5|70|-1|-1|0.0000|0.0000",
            "11|2026-02-01|96.0000|96.0000|0.0000|<null>|<null>|<null>|-1|-1|-1|0.0000|0.0000",
            "12|2026-01-01|3.5000|70.2500|70.2500|ENVANTER|Sayım|6|-1|70|-1|0.0000|0.0000"}));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM ISLDEFTER WHERE TIP = 1"), Rows{"1"});
  EXPECT_EQ(Committed("SELECT MIN(ID) FROM ISLDEFTER WHERE TIP = 12 AND TARIH = '2026-01-01'"),
            Rows{"101"});
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
}

TEST_F(LedgerInventoryTest, WithoutPeriodEndEntriesTheRemainingGoodsAreValuedAtTheirAverage) {
  SourceSql(kMonthlyTotals);
  EXPECT_TRUE(TransferLedgerInventory(ctx, true));

  // Card 1: 5 000.00 for 100 units, 20 left: 1 000.00; its earlier entries (January and
  // February) go. Card 2: nothing left, its earlier entry goes. Card 3 has no counterpart: the
  // entry of the target's card 19 is not its. Card 4: 1 000.00 for 3 units, 1 left.
  EXPECT_EQ(
      Committed(kPeriodStart),
      (Rows{"11|2026-01-01|20.0000|1000.0000|1000.0000|DEVİR|DEVİR İŞLEMİ|<null>|-1|-1|-1|0.0000|"
            "0.0000",
            "14|2026-01-01|1.0000|333.3333|333.3333|DEVİR|DEVİR İŞLEMİ|<null>|-1|-1|-1|0.0000|"
            "0.0000",
            "19|2026-01-01|97.0000|97.0000|0.0000|<null>|<null>|<null>|-1|-1|-1|0.0000|0.0000"}));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});

  // A second run leaves one period-start entry per card.
  const Rows first = Committed(kPeriodStart);
  EXPECT_TRUE(TransferLedgerInventory(ctx, true));
  EXPECT_EQ(Committed(kPeriodStart), first);
}

TEST_F(LedgerInventoryTest, MidYearTransferDatesTheEntriesInJanuaryAndSumsTheMonthsBefore) {
  ctx.In.TransferDate = {2026, 7, 1};
  SourceSql(R"(
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (1, 1, -1, 2025, 12, 1000, 10, 10);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (2, 1, -1, 2026, 3, 600, 4, 4);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GLR_MIKTAR, KALANMIKTAR) VALUES (3, 1, -1, 2026, 6, 1, -1);
INSERT INTO ISLDEF_AYLIK (ID, KARTID, KDVORAN, YIL, AY, GDR_MATRAH, GDR_MIKTAR, KALANMIKTAR) VALUES (4, 1, -1, 2026, 7, 900, 9, 9);
INSERT INTO ISLDEFTER (ID, TIP, KARTID, TARIH, MIKTAR, EMTIA) VALUES (1, 13, 1, '2025-12-31', 1, 1);
)");
  EXPECT_TRUE(TransferLedgerInventory(ctx, true));
  EXPECT_EQ(Committed("SELECT KARTID, TARIH, MIKTAR, EMTIA FROM ISLDEFTER WHERE TIP = 12 AND "
                      "KARTID = 11 ORDER BY TARIH"),
            Rows{"11|2026-01-01|3.0000|450.0000"});
}

TEST_F(LedgerInventoryTest, MovementRunKeepsTheSourceCards) {
  ctx.In.CardsMode = false;
  SourceSql(kPeriodEndEntries);
  EXPECT_TRUE(TransferLedgerInventory(ctx, true));
  EXPECT_EQ(Committed("SELECT KARTID, OZELGRUP1, OZELGRUP2 FROM ISLDEFTER WHERE TIP = 12 AND "
                      "TARIH = '2026-01-01' ORDER BY KARTID"),
            (Rows{"1|7|-1", "2|-1|7"}));
}

TEST_F(LedgerInventoryTest, ACardWithNothingBoughtButGoodsLeftStopsTheWalk) {
  SourceSql(kMonthlyTotals);
  Source().Execute("UPDATE ISLDEF_AYLIK SET GDR_MIKTAR = 0, GLR_IADE_MIKTAR = 0 WHERE KARTID = 4");
  Source().CommitRetaining();
  EXPECT_FALSE(TransferLedgerInventory(ctx, true));
  EXPECT_EQ(ctx.Out.ReportLines,
            Rows{"İşletme Defteri Dönem Başı Envanter tanımları aktarılamadı!"});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("kart 4"), std::string::npos) << ctx.Out.Warnings[0];
  // Nothing was committed since the routine began: every card keeps its earlier entries rather
  // than losing them without a new one.
  EXPECT_EQ(Committed("SELECT KARTID, MIKTAR FROM ISLDEFTER WHERE TIP = 12 ORDER BY KARTID, "
                      "MIKTAR"),
            (Rows{"11|96.0000", "11|99.0000", "12|98.0000", "19|97.0000"}));
}

}  // namespace
}  // namespace devir::test
