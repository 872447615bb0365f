// The chart of accounts: replaced by the source's in copy mode, linked by code otherwise.
#include <gtest/gtest.h>

#include "cards/chart_of_accounts.h"
#include "cards/mandatory_cards.h"
#include "engine/record_copier.h"
#include "shell/company_parameters.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kSource = R"(
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '120', 'Alıcılar');
INSERT INTO MUH_HESAP (ID, KOD, ADI, MUHHES_OWNERID) VALUES (5, '600.01', 'Yurt İçi Satışlar', 2);
INSERT INTO MUH_BILANCO (ID, KOD, ADI) VALUES (3, 'A', 'Dönen Varlıklar');
INSERT INTO MUH_BILANCO (ID, KOD, ADI) VALUES (7, 'B', 'Duran Varlıklar');
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (1, 0, 'KDV1', 5);
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (2, 1, 'ISL', 9);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS, MUHHES_YI_SATIS, MUHHES_FFARK_ALIS) VALUES (1, 'S', 'S''1', 1, 2, 5);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS) VALUES (2, 'H', 'H1', 5);
INSERT INTO CARI (ID, KOD, MUHHES_ALIS, MUHHES_SATIS) VALUES (1, 'C1', 2, 5);
INSERT INTO KDV (ID, ORAN, MUHHES_ALIS, MUHHES_SATIS) VALUES (1, 18, 2, 5);
)";

constexpr const char* kTarget = R"(
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (1, '100', 'Kasa');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (40, 'HEDEF', 'Yalnız hedefte');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (41, '120', 'Alıcılar');
INSERT INTO MUH_AYLIK (ID, KARTID, YIL, AY, BORC_TUTAR) VALUES (1, 41, 2025, 12, 10);
INSERT INTO MUH_BILANCO (ID, KOD, ADI) VALUES (9, 'X', 'Eski');
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (20, 0, 'ESKI', 40);
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (21, 1, 'KALIR', 3);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS, MUHHES_YI_SATIS) VALUES (11, 'S', 'S''1', 40, 41);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS) VALUES (12, 'S', 'T9', 41);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS) VALUES (13, 'H', 'H1', 41);
INSERT INTO CARI (ID, KOD, MUHHES_ALIS) VALUES (14, 'C1', 41);
INSERT INTO MUH_HAREKET (ID, HESID, HESKODU) VALUES (1, 41, '120');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (1, 10300, '001=40' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'ABC=x');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (2, 13401, '005=41');
)";

class ChartTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
  }
};

TEST_F(ChartTest, CopyReplacesTheChartAndRestoresTheCardsThatStay) {
  SetOption("Stok Kartları", "Aktarılmayacak");
  SetOption("Cari Kartları", "Aktarılmayacak");
  EXPECT_TRUE(TransferChartOfAccounts(ctx));
  EXPECT_TRUE(ctx.Facts.ChartCopied);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});

  // The target's own account HEDEF, which a card used, is kept after the copied ones.
  EXPECT_EQ(Committed("SELECT ID, KOD, MUHHES_OWNERID FROM MUH_HESAP ORDER BY ID"),
            (Rows{"1|100|-1", "2|120|-1", "5|600.01|2", "7|HEDEF|-1"}));
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM MUH_AYLIK"), 0);
  EXPECT_EQ(RecordCopier(ctx).GetGenerator(ctx.TargetLookupQuery, "MUH_HESAP_ID_GEN"), 7);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, 5), 5);
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM MUH_BILANCO ORDER BY ID"),
            (Rows{"3|A", "7|B"}));
  EXPECT_EQ(RecordCopier(ctx).GetGenerator(ctx.TargetLookupQuery, "GEN_MUH_BILANCO_ID"), 7);
  // Declarations of the chart come from the source; those of the other ledger stay.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT DEFTERTURU, SATIRKODU, KARTID FROM MUH_BEYANNAME_TANIMI "
                      "ORDER BY DEFTERTURU"),
            (Rows{"0|KDV1|5", "1|KALIR|3"}));

  // Stock cards stay: the card with the source's code takes the source's accounts, the one
  // without a source counterpart keeps -1. Service cards are carried: they restore their own.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT KOD, MUHHES_YI_ALIS, MUHHES_YI_SATIS, MUHHES_FFARK_ALIS, "
                      "MUHHES_YD_SATIS FROM STOK ORDER BY ID"),
            (Rows{"S'1|1|2|5|-1", "T9|-1|-1|-1|-1", "H1|-1|-1|-1|-1"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT MUHHES_ALIS, MUHHES_SATIS FROM CARI"), Rows{"2|5"});
  // The ledger line finds its account again by its code.
  EXPECT_EQ(QueryRows(Target(), "SELECT HESID FROM MUH_HAREKET"), Rows{"2"});

  const auto accounting = ReadParameterSection(Target(), 10300);
  for (const char* key : {"001", "002", "036", "038", "071", "087"})
    EXPECT_EQ(LineValue(accounting, key), "-1") << key;
  EXPECT_EQ(LineValue(accounting, "ABC"), "x");
  EXPECT_EQ(LineValue(accounting, "003"), "");
  const auto ledger = ReadParameterSection(Target(), 13401);
  for (const char* key : {"001", "005", "033"}) EXPECT_EQ(LineValue(ledger, key), "-1") << key;
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
}

TEST_F(ChartTest, AFailingAccountIsReportedAndLeavesTheGeneratorAlone) {
  TargetSql(
      "ALTER TABLE MUH_HESAP ADD CONSTRAINT MUH_HESAP_DENEME CHECK (KOD <> '600.01');"
      "UPDATE STOK SET MUHHES_YI_ALIS = 41 WHERE ID = 11;");
  RecordCopier(ctx).SetGenerator(ctx.TargetLookupQuery, "MUH_HESAP_ID_GEN", 41);
  EXPECT_FALSE(TransferChartOfAccounts(ctx));
  EXPECT_FALSE(ctx.Facts.ChartCopied);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"MUH_HESAP tanımları aktarılamadı!"});
  EXPECT_EQ(RecordCopier(ctx).GetGenerator(ctx.TargetLookupQuery, "MUH_HESAP_ID_GEN"), 41);
  // The declaration copy still ran.
  EXPECT_EQ(Committed("SELECT SATIRKODU FROM MUH_BEYANNAME_TANIMI WHERE DEFTERTURU = 0"),
            Rows{"KDV1"});
}

// The target's own accounts: HEDEF (used by a card and a line) under ÜST (used by nobody but
// HEDEF's parent), KART under the shared 120 (used by a current account the source lacks), BOŞ
// (used by nobody, kept all the same); a line whose code names no account.
constexpr const char* kTargetsOwn = R"(
INSERT INTO MUH_HESAP (ID, KOD, ADI, MUHHES_OWNERID) VALUES (42, 'KART', 'Kartın hesabı', 41);
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (43, 'BOŞ', 'Kullanılmayan');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (44, 'ÜST', 'Hedefin üst hesabı');
UPDATE MUH_HESAP SET MUHHES_OWNERID = 44 WHERE ID = 40;
INSERT INTO CARI (ID, KOD, MUHHES_SATIS) VALUES (15, 'C9', 42);
INSERT INTO MUH_HAREKET (ID, HESID, HESKODU) VALUES (2, 40, 'HEDEF');
INSERT INTO MUH_HAREKET (ID, HESID, HESKODU) VALUES (3, 99, 'YOK');
INSERT INTO MUH_HAREKET (ID, HESID, HESKODU) VALUES (4, 41, '120');
)";

TEST_F(ChartTest, TargetsLinesKeepTheirAccountsAndItsOwnAccountsStay) {
  TargetSql(kTargetsOwn);
  EXPECT_TRUE(TransferChartOfAccounts(ctx));
  EXPECT_EQ(Committed("SELECT ID, KOD, MUHHES_OWNERID FROM MUH_HESAP ORDER BY ID"),
            (Rows{"1|100|-1", "2|120|-1", "5|600.01|2", "7|HEDEF|10", "8|KART|2", "9|BOŞ|-1",
                  "10|ÜST|-1"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, HESID FROM MUH_HAREKET ORDER BY ID"),
            (Rows{"1|2", "2|7", "3|-1", "4|2"}));
  EXPECT_EQ(ctx.Out.ReportLines,
            Rows{"MUH_HAREKET: YOK kodlu hesap yeni hesap planında yok; 1 satırın hesabı -1 "
                 "kaldı."});
  // Cards that used the target's own accounts and got none from the source use them again.
  EXPECT_EQ(QueryRows(Target(), "SELECT KOD, MUHHES_SATIS FROM CARI ORDER BY ID"),
            (Rows{"C1|-1", "C9|8"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT MUHHES_YI_ALIS FROM STOK WHERE ID = 11"), Rows{"7"});
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
}

TEST_F(ChartTest, LinkModeMatchesByCodeAndChangesNothing) {
  SetOption("Muhasebe Hesap Kartları", "Aktarılmayacak");
  EXPECT_TRUE(TransferChartOfAccounts(ctx));
  EXPECT_FALSE(ctx.Facts.ChartCopied);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, 1), 1);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, 2), 41);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerAccounts, 5), -1);
  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM MUH_HESAP ORDER BY ID"), (Rows{"1", "40", "41"}));
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM MUH_AYLIK"), 1);
  EXPECT_EQ(QueryRows(Target(), "SELECT MUHHES_YI_ALIS FROM STOK WHERE ID = 11"), Rows{"40"});

  // A new VAT rate translates its accounts through these links.
  TransferVatRates(ctx);
  EXPECT_EQ(QueryRows(Target(), "SELECT MUHHES_ALIS, MUHHES_SATIS FROM KDV"), Rows{"41|-1"});
}

}  // namespace
}  // namespace devir::test
