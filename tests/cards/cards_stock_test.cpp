// Stock and service cards with their sub-records, barcodes, equivalents and colour-size owners,
// the matched cards' accounts and bank expense card, link-only mode, and the price step.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// A variant (R-1) listed before its main card (R), another (R-2) after it; a passive card; a
// service card (VARH) whose code the target holds as a stock card.
constexpr const char* kSource = R"(
INSERT INTO STOK (ID, KARTTIPI, KOD, ADI, KDVID, KDVIDPERAKENDE, DEPOID, DEPARTMANID, OZELGRUP1, MUHHES_YI_ALIS, MUHHES_FIRE, OTVID) VALUES (1, 'S', 'S''1', 'Çay ''Rize''', 1, 2, 1, 3, 6, 10, 10, 4);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS, MUHHES_YI_SATIS, MUHHES_YD_SATIS, MUHHES_SARF) VALUES (2, 'S', 'VAR', 10, 11, 11, 10);
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, OWNER_STOK_ID) VALUES (3, 'S', 7, 'R-1', 4);
INSERT INTO STOK (ID, KARTTIPI, KOD) VALUES (4, 'S', 'R');
INSERT INTO STOK (ID, KARTTIPI, TIP, KOD, OWNER_STOK_ID) VALUES (5, 'S', 7, 'R-2', 4);
INSERT INTO STOK (ID, KARTTIPI, KOD, DURUM) VALUES (6, 'S', 'PASİF', 0);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS, MUHHES_YI_ALISIADE, MUHHES_FFARK_SATIS, MUHHES_SAIR_GIRISLER) VALUES (7, 'H', 'H1', 10, 10, 11, 11);
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_SATIS) VALUES (8, 'H', 'VARH', 11);
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID) VALUES (1, 1, 0, 6);
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID) VALUES (2, 7, 0, 6);
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID) VALUES (3, 2, 0, 6);
INSERT INTO STK_DEPOBILGI (ID, STOKID, DEPOID, RAFID) VALUES (1, 1, -2, 6);
INSERT INTO STK_DEPOBILGI (ID, STOKID, DEPOID, URETICIID) VALUES (2, 1, 1, 6);
INSERT INTO STK_KOMBINI (ID, STOKID, BOYUT01ID, BOYUT02ID) VALUES (1, 4, 6, 99);
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (5, 11000, 1, 0, 'Resim');
INSERT INTO STK_BARKOD (ID, STOKID, SIRANO, BARKOD, BIRIMID, BARKODTIPI) VALUES (1, 1, 1, '27''01', 6, 4);
INSERT INTO STK_BARKOD (ID, STOKID, SIRANO, BARKOD) VALUES (2, 2, 1, 'VAR1');
INSERT INTO STK_BARKOD (ID, STOKID, SIRANO, BARKOD) VALUES (3, 2, 2, 'YENİ');
INSERT INTO STK_MUADIL (ID, MAINSTOKID, SUBSTOKID) VALUES (1, 1, 2);
INSERT INTO STK_MUADIL (ID, MAINSTOKID, SUBSTOKID) VALUES (2, 1, 6);
INSERT INTO STK_MUADIL (ID, MAINSTOKID, SUBSTOKID) VALUES (3, 2, 1);
INSERT INTO BANKA_HESAP (ID, HESNO, MASRAFID) VALUES (1, 'B''1', 8);
)";

// The target holds VAR as 20, with its own accounts set to 77, and VARH as 21, a stock card. It
// also has unit ID 1, combination IDs 1 and 3 while their generator is never set, and barcode
// VAR1. Equivalent 9 pairs 20 with 501.
constexpr const char* kTarget = R"(
SET GENERATOR STOK_ID_GEN TO 500;
SET GENERATOR STK_BARKOD_ID_GEN TO 500;
SET GENERATOR STK_BIRIM_ID_GEN TO 40;
INSERT INTO STOK (ID, KARTTIPI, KOD, MUHHES_YI_ALIS, MUHHES_SARF) VALUES (20, 'S', 'VAR', 77, 77);
INSERT INTO STOK (ID, KARTTIPI, KOD) VALUES (21, 'S', 'VARH');
INSERT INTO STK_BIRIM (ID, STOKID, SIRANO, BIRIMID) VALUES (1, 20, 0, 6);
INSERT INTO STK_KOMBINI (ID, STOKID) VALUES (1, 20);
INSERT INTO STK_KOMBINI (ID, STOKID) VALUES (3, 20);
INSERT INTO STK_BARKOD (ID, STOKID, SIRANO, BARKOD) VALUES (30, 20, 5, 'VAR1');
INSERT INTO STK_MUADIL (ID, MAINSTOKID, SUBSTOKID) VALUES (9, 20, 501);
INSERT INTO BANKA_HESAP (ID, HESNO, MASRAFID) VALUES (40, 'B''1', -1);
)";

class StockCardsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    // VAT rate 2 and excise rate 4 have no links, so they cannot be translated. Barcode type 4
    // becomes 84 through the barcode PLU link.
    SeedLinks(ctx, {{LinkNo::kVatRates, 1, 61},
                    {LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kDepots, 1, 41},
                    {LinkNo::kDepartments, 3, 73},
                    {LinkNo::kGroups, 6, 96},
                    {LinkNo::kBarcodePlu, 4, 84}});
  }
};

TEST_F(StockCardsTest, StockCardsComeWithTheirSubRecordsAndMatchedOnesGainBarcodes) {
  // The 'S' argument copies only stock cards. Each family sets its own flag in ctx.Facts.
  EXPECT_TRUE(CopyStockCards(ctx, 'S'));
  EXPECT_TRUE(ctx.Facts.StockCardsCopied);
  EXPECT_FALSE(ctx.Facts.ServiceCardsCopied);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});

  // The retail VAT rate that cannot be translated takes the ordinary one; the variant listed
  // before its main card gets it all the same.
  EXPECT_EQ(Committed("SELECT ID, KOD, OWNER_STOK_ID, KDVID, KDVIDPERAKENDE, OTVID, DEPOID, "
                      "DEPARTMANID, OZELGRUP1, MUHHES_YI_ALIS, MUHHES_YI_SATIS, MUHHES_YD_SATIS, "
                      "MUHHES_FIRE, MUHHES_SARF FROM STOK ORDER BY ID"),
            (Rows{"20|VAR|-1|-1|-1|-1|-1|-1|-1|510|511|511|-1|77",
                  "21|VARH|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
                  "501|S'1|-1|61|61|-1|41|73|96|510|-1|-1|510|-1",
                  "502|R-1|503|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
                  "503|R|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1",
                  "504|R-2|503|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1"}));
  // Only the four inserted cards get RECINFO rows, under table ID 1001. Matched card 20 gets none.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO ORDER BY RECORDID"),
            (Rows{"1001|501", "1001|502", "1001|503", "1001|504"}));
  // VAR links to 20 by code. R-1 is written as 502 before R, yet ends up with owner 503. Passive
  // card 6 is not carried. Matched card 20 takes purchase and sales accounts 510 and 511, but
  // keeps its own SARF of 77.
  const std::pair<int, int> links[] = {{1, 501}, {2, 20}, {3, 502}, {4, 503}, {5, 504}, {6, -1}};
  for (auto [source, target] : links)
    EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kStockCards, source), target) << source;

  // Units of new cards only; an ID the target uses is drawn anew. Depot -2 stays.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, STOKID, SIRANO, BIRIMID FROM STK_BIRIM ORDER BY ID"),
            (Rows{"1|20|0|6", "41|501|0|96"}));
  // Above, source unit 1 became 41 because ID 1 is taken and the unit generator stands at 40.
  // Source unit 3, on matched card 2, is not carried. Here the depot rows keep IDs 1 and 2, depot
  // 1 becomes 41, and shelf and maker 6 become 96.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, STOKID, DEPOID, RAFID, URETICIID FROM STK_DEPOBILGI "
                      "ORDER BY ID"),
            (Rows{"1|501|-2|96|-1", "2|501|41|-1|96"}));
  // The combination's ID is taken and the generator lags behind the table: it moves past it.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, STOKID, BOYUT01ID, BOYUT02ID FROM STK_KOMBINI "
                      "ORDER BY ID"),
            (Rows{"1|20|-1|-1", "3|20|-1|-1", "4|503|96|-1"}));
  // R's combination wanted ID 1, which is taken, so it took 4: the generator was moved past the
  // highest ID, 3. BOYUT01ID 6 becomes 96, and unlinked 99 becomes -1.
  EXPECT_EQ(QueryRows(Target(), "SELECT GEN_ID(STK_KOMBINI_ID_GEN, 0) FROM RDB$DATABASE"),
            Rows{"4"});
  // The picture keeps ID 5 and follows card 1 to 501. Among barcodes, card 1's own draws 501 with
  // unit 96 and type 84. VAR1 is already on 20, and YENİ joins it as SIRANO 6, one past 20's
  // highest, 5.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, BOLUMID, KARTID FROM MEDIA"), Rows{"5|11000|501"});
  // The matched card gains only the barcode it lacks, numbered after its highest.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, STOKID, SIRANO, BARKOD, BIRIMID, BARKODTIPI FROM "
                      "STK_BARKOD ORDER BY ID"),
            (Rows{"30|20|5|VAR1|-1|0", "501|501|1|27'01|96|84", "502|20|6|YENİ|-1|0"}));
  // Equivalents: the passive card's pair is left out, the pair the target has is not repeated.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, MAINSTOKID, SUBSTOKID FROM STK_MUADIL ORDER BY ID"),
            (Rows{"1|501|20", "9|20|501"}));
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

// After a chart copy, SARF 10 becomes 510 over the matched card's own 77. Without one, that 77
// stays, as the first test shows.
TEST_F(StockCardsTest, AfterAChartCopyAMatchedCardTakesEveryAccount) {
  ctx.Facts.ChartCopied = true;
  EXPECT_TRUE(CopyStockCards(ctx, 'S'));
  EXPECT_EQ(Committed("SELECT MUHHES_YI_ALIS, MUHHES_SARF FROM STOK WHERE ID = 20"),
            Rows{"510|510"});
}

// VARH (8) matches target 21 by code although 21 is a stock card. 21 stays S and gains sales
// account 511. H1 becomes 501 as H, keeping 510 and 511, while its purchase-return and
// price-difference accounts come as -1.
TEST_F(StockCardsTest, ServiceCardsHaveNoStockAccountsAndMatchAStockCardsCode) {
  SetOption("Banka Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyStockCards(ctx, 'H'));
  EXPECT_TRUE(ctx.Facts.ServiceCardsCopied);
  EXPECT_FALSE(ctx.Facts.StockCardsCopied);
  EXPECT_EQ(Committed("SELECT ID, KOD, KARTTIPI, MUHHES_YI_ALIS, MUHHES_YI_ALISIADE, "
                      "MUHHES_YI_SATIS, MUHHES_FFARK_SATIS, MUHHES_SAIR_GIRISLER FROM STOK "
                      "WHERE ID > 20 ORDER BY ID"),
            (Rows{"21|VARH|S|-1|-1|511|-1|-1", "501|H1|H|510|-1|-1|-1|511"}));
  // H1's unit keeps ID 2, which the target leaves free, with unit 6 becoming 96.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, STOKID, BIRIMID FROM STK_BIRIM WHERE STOKID = 501"),
            Rows{"2|501|96"});
  // The source's barcodes belong only to stock cards 1 and 2, so the target's single barcode is
  // all there is.
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM STK_BARKOD"), Rows{"1"});
  // The bank accounts stay: the one booking its charges to this card follows the counterpart.
  EXPECT_EQ(QueryRows(Target(), "SELECT MASRAFID FROM BANKA_HESAP"), Rows{"21"});
  // Source card 8's link to 21 is what the bank account's MASRAFID 8 was turned into.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kStockCards, 8), 21);
}

// With stock cards set to Aktarılmayacak, cards are only matched by code. 20 keeps 77, no barcode
// or equivalent is added, and unmatched card 1 gets no link.
TEST_F(StockCardsTest, LinkOnlyModeOnlyLinks) {
  SetOption("Stok Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyStockCards(ctx, 'S'));
  EXPECT_FALSE(ctx.Facts.StockCardsCopied);
  EXPECT_EQ(Committed("SELECT ID, MUHHES_YI_ALIS FROM STOK ORDER BY ID"), (Rows{"20|77", "21|-1"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM STK_BARKOD"), Rows{"1"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM STK_MUADIL"), Rows{"1"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kStockCards, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kStockCards, 1), -1);
}

TEST_F(StockCardsTest, FailingCardEndsTheFamilyWithoutEquivalents) {
  // The check constraint rejects card R, the fourth one written.
  TargetSql("ALTER TABLE STOK ADD CONSTRAINT STOK_DENEME CHECK (KOD <> 'R');");
  EXPECT_FALSE(CopyStockCards(ctx, 'S'));
  EXPECT_FALSE(ctx.Facts.StockCardsCopied);
  // The step returns false, reports one line, and passes the database error, which names the
  // constraint, on as the warning.
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"Stok tanımları aktarılamadı!"});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("STOK_DENEME"), std::string::npos) << ctx.Out.Warnings[0];
  // The cards before the failing one stay; the variant whose main card never came keeps no
  // source ID as its main card.
  EXPECT_EQ(Committed("SELECT ID, KOD, OWNER_STOK_ID FROM STOK WHERE ID > 500 ORDER BY ID"),
            (Rows{"501|S'1|-1", "502|R-1|-1"}));
  // Only the target's equivalent 9 remains: the failed family writes none.
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM STK_MUADIL"), Rows{"1"});
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

// The price step over prices of cards linked by the card families.
constexpr const char* kPrices = R"(
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, FIYAT, CARIID, DOVIZID, OTPLANID, SATSOZLESMEID) VALUES (1, 1, 11000, 1, 6, 0, 6, 12.5, 1, 1, 2, 9);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, FIYAT) VALUES (2, 1, 11000, 1, 6, 2, 13);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, FIYAT) VALUES (3, 1, 11000, 1, -1, 0, 14);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, FIYAT) VALUES (4, 1, 11000, 1, -1, 1, 11);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, FIYAT) VALUES (5, 6, 11000, 1, 6, 0, 15);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, CARIID) VALUES (6, 2, 11000, 1, 6, 0, 6, 1);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, FIYAT) VALUES (7, 1, 11000, 1, 99, 0, 16);
)";

// The three flags are put into ctx.Facts before the step, and prices is the whole expected
// STK_FIYAT table.
struct PriceCase {
  const char* name;
  bool stockCopied, serviceCopied, cariSelected;
  Rows prices;
};

void PrintTo(const PriceCase& c, std::ostream* out) { *out << c.name; }

class PriceListsTest : public CardsTest, public ::testing::WithParamInterface<PriceCase> {};

// Price 1 is written with every reference translated, and price 4 by its register number 1 alone.
// Prices 2, 3 and 5 add no row, and neither does 7 with its unlinked name 99. Price 6 matches
// target price 70 on card 20 and only hands it account 601.
TEST_P(PriceListsTest, TakesPricesWithANameOrARegisterNumberOfLinkedCards) {
  const PriceCase& c = GetParam();
  SourceSql(kPrices);
  TargetSql(
      "SET GENERATOR STK_FIYAT_ID_GEN TO 500;"
      "INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, CARIID) "
      "VALUES (70, 20, 11000, 1, 96, 0, 96, -1);");
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 501},
                  {LinkNo::kStockCards, 2, 20},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kCurrentAccounts, 1, 601},
                  {LinkNo::kCurrencies, 1, 71},
                  {LinkNo::kPaymentPlans, 2, 92}});
  ctx.Facts.StockCardsCopied = c.stockCopied;
  ctx.Facts.ServiceCardsCopied = c.serviceCopied;
  ctx.Facts.CariCardsSelected = c.cariSelected;

  EXPECT_TRUE(CopyPriceLists(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // Whatever the flags, the progress part reads Stok/Cari Kartları.
  EXPECT_EQ(progress.State().part, "Stok/Cari Kartları");
  EXPECT_EQ(Committed("SELECT ID, STOKID, TIP, ADIID, KASAFIYATNO, BIRIMID, FIYAT, CARIID, "
                      "DOVIZID, OTPLANID, SATSOZLESMEID FROM STK_FIYAT ORDER BY ID"),
            c.prices);
}

// SATSOZLESMEID 9 has no link and comes as -1, and FIYAT reads back with four decimals.
const Rows kInsertedPrices = {"501|501|1|96|0|96|12.5000|601|71|92|-1",
                              "502|501|1|-1|1|-1|11.0000|-1|-1|-1|-1"};
// Returns head with tail's rows appended after it.
Rows With(Rows head, const Rows& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// With no card flag set, nothing is inserted, but price 70 still gains account 601 when accounts
// are selected. Without that flag, 70 keeps -1.
INSTANTIATE_TEST_SUITE_P(
    Flags, PriceListsTest,
    ::testing::Values(
        PriceCase{"CardsAndAccounts", true, false, true,
                  With({"70|20|1|96|0|96|0.0000|601|-1|-1|-1"}, kInsertedPrices)},
        PriceCase{"ServiceCardsOnly", false, true, false,
                  With({"70|20|1|96|0|96|0.0000|-1|-1|-1|-1"}, kInsertedPrices)},
        PriceCase{"AccountsOnly", false, false, true, {"70|20|1|96|0|96|0.0000|601|-1|-1|-1"}}),
    [](const ::testing::TestParamInfo<PriceCase>& info) { return std::string(info.param.name); });

// Two source prices of one key: the first is written, the second finds it (a price written by
// the step counts as the target's own) and only gives it its account.
TEST_F(CardsTest, ASecondPriceOfTheSameKeyFindsTheFirst) {
  // Prices 1 and 2 differ only in FIYAT and CARIID. Price 3 has TIP 2 and is a key of its own.
  SourceSql(R"(
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, FIYAT, CARIID) VALUES (1, 1, 11000, 1, 6, 0, 6, 12.5, -1);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, FIYAT, CARIID) VALUES (2, 1, 11000, 1, 6, 0, 6, 99, 1);
INSERT INTO STK_FIYAT (ID, STOKID, BOLUMID, TIP, ADIID, KASAFIYATNO, BIRIMID, FIYAT, CARIID) VALUES (3, 1, 11000, 2, 6, 0, 6, 7, -1);
)");
  TargetSql("SET GENERATOR STK_FIYAT_ID_GEN TO 500;");
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 501},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kCurrentAccounts, 1, 601}});
  ctx.Facts.StockCardsCopied = true;
  ctx.Facts.CariCardsSelected = true;
  EXPECT_TRUE(CopyPriceLists(ctx));
  // 501 keeps price 1's 12.5 and takes account 601 from price 2, whose 99 is not written. Price 3
  // becomes 502.
  EXPECT_EQ(Committed("SELECT ID, TIP, FIYAT, CARIID FROM STK_FIYAT ORDER BY ID"),
            (Rows{"501|1|12.5000|601", "502|2|7.0000|-1"}));
}

TEST_F(CardsTest, FailingPriceEndsTheStepAndIsReported) {
  SourceSql(kPrices);
  // The check rejects FIYAT 11, which is source price 4.
  TargetSql("ALTER TABLE STK_FIYAT ADD CONSTRAINT FIYAT_DENEME CHECK (FIYAT <> 11);");
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 501}, {LinkNo::kGroups, 6, 96}});
  ctx.Facts.StockCardsCopied = true;
  EXPECT_FALSE(CopyPriceLists(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"STK_FIYAT tanımları aktarılamadı!"});
  ASSERT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_NE(ctx.Out.Warnings[0].find("FIYAT_DENEME"), std::string::npos) << ctx.Out.Warnings[0];
  // The price before the failing one stays (its point kept it, and the step commits it).
  EXPECT_EQ(Committed("SELECT STOKID, FIYAT FROM STK_FIYAT"), Rows{"501|12.5000"});
}

}  // namespace
}  // namespace devir::test
