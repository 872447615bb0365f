// Fixed assets: a new asset with its media, its depreciation schedule split at the transfer date
// and its stock movement lines; a matched asset that only takes the source's accounts.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Depreciation entries of asset 1 on both sides of the transfer date (2026-01-01), posted and
// not; the stock lines of asset 1, one of which belongs to another section.
constexpr const char* kSource = R"(
INSERT INTO SBT_KIYMET (ID, KOD, ADI, BIRIMID, DEPARTMANID, KDVID, HES_SATISKDVID, SBTKIYMETHES_ID, MHES_BIRIK_AMORT_ID, OZELGRUP10, YETKIKODID) VALUES (1, 'DM''1', 'Forklift', 6, 6, 1, 1, 10, 11, 6, 3);
INSERT INTO SBT_KIYMET (ID, KOD, SBTKIYMETHES_ID, MHES_AKH_ID, MHES_BIRIK_AMORT_ID) VALUES (2, 'VAR', 10, 11, 11);
INSERT INTO SBT_KIYMET (ID, KOD, DURUM) VALUES (3, 'PASİF', 0);
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (4, 13500, 1, 0, 'Fatura');
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID, TUTAR) VALUES (1, 1, '2025-11-30', 0, -1, 10);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID, TUTAR) VALUES (2, 1, '2025-12-31', 5, 6, 10);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID, TUTAR) VALUES (3, 1, '2026-01-01', 7, 8, 10);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID, TUTAR) VALUES (4, 1, '2026-01-31', 0, -1, 10);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID, TUTAR) VALUES (5, 2, '2026-01-31', 9, 9, 10);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, KARTTIPI, KARTID, STKFISID, FATFISID, DEPOID, CARIID, BIRIMID, DOVIZID, SUBEID, TUTAR) VALUES (1, 13500, 'A', 1, 9, 9, 1, 1, 6, 1, 1, 1500);
INSERT INTO STK_FIS_HAR (ID, BOLUMID, KARTTIPI, KARTID) VALUES (2, 11002, 'S', 1);
)";

constexpr const char* kTarget = R"(
SET GENERATOR SBT_KIYMET_ID_GEN TO 500;
SET GENERATOR SBT_KIYMET_AMORT_ID_GEN TO 500;
SET GENERATOR STK_FIS_HAR_ID_GEN TO 500;
INSERT INTO SBT_KIYMET (ID, KOD, ADI, SBTKIYMETHES_ID, MHES_AKH_ID) VALUES (20, 'VAR', 'Hedefteki', 77, 77);
INSERT INTO SBT_KIYMET_AMORTISMAN (ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID) VALUES (1, 20, '2026-01-31', 3, 3);
)";

class FixedAssetsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    ctx.In.TransferDate = {2026, 1, 1};
    SeedLinks(ctx, {{LinkNo::kGroups, 6, 96},
                    {LinkNo::kVatRates, 1, 61},
                    {LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kAuthorizationCodes, 3, 93},
                    {LinkNo::kDepots, 1, 41},
                    {LinkNo::kCurrentAccounts, 1, 601},
                    {LinkNo::kCurrencies, 1, 71},
                    {LinkNo::kBranches, 1, 91}});
  }
};

TEST_F(FixedAssetsTest, NewAssetSplitsItsScheduleAtTheTransferDate) {
  EXPECT_TRUE(CopyFixedAssetCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, BIRIMID, DEPARTMANID, KDVID, IND_ALISKDVID, "
                      "HES_SATISKDVID, SBTKIYMETHES_ID, MHES_AKH_ID, MHES_BIRIK_AMORT_ID, "
                      "OZELGRUP10, YETKIKODID FROM SBT_KIYMET ORDER BY ID"),
            (Rows{"20|VAR|Hedefteki|-1|-1|-1|-1|-1|510|511|511|-1|-1",
                  "501|DM'1|Forklift|96|96|61|-1|61|510|-1|511|96|93"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1033|501"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFixedAssets, 1), 501);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFixedAssets, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFixedAssets, 3), -1);
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, BOLUMID, KARTID FROM MEDIA"), Rows{"4|13500|501"});

  // Entries of the old period carry -2 where they had vouchers; those from the transfer date on
  // lose them; entries without vouchers keep 0 and -1. The matched asset keeps its own.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, KARTID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID FROM "
                      "SBT_KIYMET_AMORTISMAN ORDER BY ID"),
            (Rows{"1|20|2026-01-31|3|3", "501|501|2025-11-30|0|-1", "502|501|2025-12-31|-2|-2",
                  "503|501|2026-01-01|0|-1", "504|501|2026-01-31|0|-1"}));
  // The asset's own line, keys translated and the documents it came with cleared.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, BOLUMID, KARTTIPI, KARTID, STKFISID, FATFISID, "
                      "DEPOID, CARIID, BIRIMID, DOVIZID, SUBEID, TUTAR FROM STK_FIS_HAR"),
            Rows{"501|13500|A|501|-1|-1|41|601|96|71|91|1500.0000"});
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

// An older database may keep an entry without a date (ours does not let it): it belongs to the
// new period, as the pruning of a movement run leaves it, instead of losing the asset's schedule;
// the report names it.
TEST_F(FixedAssetsTest, AnUndatedEntryBelongsToTheNewPeriod) {
  SourceSql(
      "ALTER TABLE SBT_KIYMET_AMORTISMAN ALTER AMORTISMAN_TARIHI DROP NOT NULL; UPDATE "
      "SBT_KIYMET_AMORTISMAN SET AMORTISMAN_TARIHI = NULL WHERE ID = 2;");
  TargetSql("ALTER TABLE SBT_KIYMET_AMORTISMAN ALTER AMORTISMAN_TARIHI DROP NOT NULL;");
  EXPECT_TRUE(CopyFixedAssetCards(ctx));
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  EXPECT_EQ(ctx.Out.ReportLines,
            Rows{"Tarihsiz amortisman: SBT_KIYMET_AMORTISMAN 2, kart DM'1: Amortisman tarihi yok: "
                 "yeni döneme ait sayılır, fiş bağları korunur"});
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, AMORTISMAN_TARIHI, SBTFISID, MUHFISID FROM "
                      "SBT_KIYMET_AMORTISMAN WHERE KARTID = 501 ORDER BY ID"),
            (Rows{"501|2025-11-30|0|-1", "502|<null>|0|-1", "503|2026-01-01|0|-1",
                  "504|2026-01-31|0|-1"}));
}

TEST_F(FixedAssetsTest, LinkOnlyModeLeavesTheTargetsAssetsAlone) {
  SetOption("Sabit Kıymet Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyFixedAssetCards(ctx));
  EXPECT_EQ(Committed("SELECT ID, SBTKIYMETHES_ID FROM SBT_KIYMET"), Rows{"20|77"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM SBT_KIYMET_AMORTISMAN"), Rows{"1"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kFixedAssets, 2), 20);
}

}  // namespace
}  // namespace devir::test
