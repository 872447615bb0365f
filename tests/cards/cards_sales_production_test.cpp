// Excise cards with their lines, salesmen with their addresses, production recipes carried only
// whole, and routes with the accounts they visit; quotes in codes, link-only mode and repeat
// runs that add nothing.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Card 1 is new, card 2 the target has (as 20); card 3's line is the only one of a card that
// has no source row (an orphan line), which is skipped.
constexpr const char* kExciseSource = R"(
INSERT INTO OTV (ID, KOD, ADI, MUHHES_ALIS, MUHHES_OTVIND, YETKIKODID) VALUES (1, 'Ö''1', 'Alkol', 10, 11, 3);
INSERT INTO OTV (ID, KOD, MUHHES_ALIS) VALUES (2, 'O2', 10);
INSERT INTO OTV_HAR (ID, OTVID, BASTARIH, BIRIMID, ORAN) VALUES (1, 1, '2025-01-01', 6, 0.25);
INSERT INTO OTV_HAR (ID, OTVID, BASTARIH, BIRIMID, ORAN) VALUES (2, 1, '2025-07-01', 6, 0.3);
INSERT INTO OTV_HAR (ID, OTVID, BASTARIH, BIRIMID, ORAN) VALUES (3, 2, NULL, -1, 0.1);
INSERT INTO OTV_HAR (ID, OTVID, BASTARIH, BIRIMID, ORAN) VALUES (4, 3, '2025-01-01', 6, 0.5);
)";

// O2 is already in the target as 20 with MUHHES_ALIS 77 and no lines.
constexpr const char* kExciseTarget = R"(
SET GENERATOR OTV_ID_GEN TO 500;
SET GENERATOR OTV_HAR_ID_GEN TO 500;
INSERT INTO OTV (ID, KOD, ADI, MUHHES_ALIS) VALUES (20, 'O2', 'Hedefteki', 77);
)";

class ExciseCardsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kExciseSource);
    TargetSql(kExciseTarget);
    SeedRunLinks();
  }
  void SeedRunLinks() {
    // Ledger accounts 10 and 11 feed the excise account columns, group 6 feeds BIRIMID on lines
    // and authorization code 3 feeds YETKIKODID.
    SeedLinks(ctx, {{LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kAuthorizationCodes, 3, 93},
                    {LinkNo::kGroups, 6, 96}});
  }
};

TEST_F(ExciseCardsTest, NewCardsAndTheLinesOfEveryLinkedCardAreCarriedOnce) {
  EXPECT_TRUE(CopyExciseCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  // Ö'1 is inserted with MUHHES_ALIS 10 becoming 510, MUHHES_OTVIND 11 becoming 511 and YETKIKODID
  // 93. MUHHES_SATIS, absent in the source, reads -1. The matched O2 keeps its 77.
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, MUHHES_ALIS, MUHHES_SATIS, MUHHES_OTVIND, YETKIKODID "
                      "FROM OTV ORDER BY ID"),
            (Rows{"20|O2|Hedefteki|77|-1|-1|-1", "501|Ö'1|Alkol|510|-1|511|93"}));
  // Only the new card gets an audit row; the matched card does not.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1054|501"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kExcise, 1), 501);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kExcise, 2), 20);
  // Card 1's two lines follow it to 501 with BIRIMID 6 becoming 96. Card 2's line goes to the
  // matched 20 with its NULL date and -1 unit kept. Card 3's orphan line draws no ID. ORAN prints
  // with six decimals.
  const Rows lines = {"501|501|2025-01-01|96|0.250000", "502|501|2025-07-01|96|0.300000",
                      "503|20|<null>|-1|0.100000"};
  const char* linesSql = "SELECT ID, OTVID, BASTARIH, BIRIMID, ORAN FROM OTV_HAR ORDER BY ID";
  EXPECT_EQ(QueryRows(Target(), linesSql), lines);
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});

  // A repeat run matches both cards and finds their lines there.
  StartNextRun(true);
  SeedRunLinks();
  EXPECT_TRUE(CopyExciseCards(ctx));
  // The same three rows with the same IDs, so no line is added twice.
  EXPECT_EQ(Committed(linesSql), lines);
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM OTV"), Rows{"2"});
}

TEST_F(ExciseCardsTest, WithoutItsRowTheFamilyLinksNothing) {
  SetOption("ÖTV Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyExciseCards(ctx));
  // In link-only mode neither new cards nor lines are written, not even lines for the card the
  // target already has.
  EXPECT_EQ(Committed("SELECT ID FROM OTV"), Rows{"20"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM OTV_HAR"), Rows{"0"});
  // Not even the card the target has: excise references of later cards are none.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kExcise, 2), -1);
}

constexpr const char* kSalesmenSource = R"(
INSERT INTO PLASIYER (ID, KOD, ADI, OZELGRUP1, OZELGRUP5, YETKIKODID) VALUES (1, 'PL''1', 'Ayşe', 6, 6, 3);
INSERT INTO PLASIYER (ID, KOD, ADI) VALUES (2, 'PL2', 'Kaynakta');
INSERT INTO PLASIYER (ID, KOD, DURUM) VALUES (3, 'PL3', 0);
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1, SEHIRID) VALUES (1, 15200, 1, 'Cad. 1', 6);
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1) VALUES (2, 15200, 2, 'Cad. 2');
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1) VALUES (3, 11200, 1, 'Cari adresi');
)";

constexpr const char* kSalesmenTarget = R"(
SET GENERATOR GEN_PLASIYER_ID TO 500;
SET GENERATOR ADRES_ID_GEN TO 500;
INSERT INTO PLASIYER (ID, KOD, ADI) VALUES (20, 'PL2', 'Hedefteki');
)";

TEST_F(CardsTest, SalesmenTakeTheirAddressesAndMatchedOnesStay) {
  SourceSql(kSalesmenSource);
  TargetSql(kSalesmenTarget);
  SeedLinks(ctx, {{LinkNo::kGroups, 6, 96}, {LinkNo::kAuthorizationCodes, 3, 93}});
  EXPECT_TRUE(CopySalesmanCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // PL'1 is new with both groups 6 becoming 96 and YETKIKODID 93. PL2 matched 20 and keeps its own
  // values. PL3, whose DURUM is 0, is not inserted.
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, OZELGRUP1, OZELGRUP5, YETKIKODID FROM PLASIYER "
                      "ORDER BY ID"),
            (Rows{"20|PL2|Hedefteki|-1|-1|-1", "501|PL'1|Ayşe|96|96|93"}));
  // Only the new salesman's 15200 address is added, as KARTID 501 with SEHIRID 96. PL2's address
  // is not, and the 11200 row belongs to another section.
  EXPECT_EQ(QueryRows(Target(), "SELECT BOLUMID, KARTID, ADRES1, SEHIRID FROM ADRES"),
            Rows{"15200|501|Cad. 1|96"});
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1056|501"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kSalesmen, 2), 20);
  // The passive PL3 is neither carried nor linked, so references to it become -1.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kSalesmen, 3), -1);
}

// Stock cards: 1 and 2 are carried (51, 52), 3 the target has with a recipe of its own (53),
// 4 is not carried; 5 is carried as 55 but one component (4) was not. Recipe 6 is a passive one.
// The recipe of card 7 (57) fails at its second line, whose ID the target already uses.
constexpr const char* kRecipeSource = R"(
INSERT INTO URTREC (ID, KOD, STOKID, DEPOID, BIRIMID, SUBEID, GENELGRUP2) VALUES (1, 'R''1', 1, 1, 6, 1, 6);
INSERT INTO URTREC (ID, KOD, STOKID) VALUES (2, 'R3', 3);
INSERT INTO URTREC (ID, KOD, STOKID) VALUES (3, 'R4', 4);
INSERT INTO URTREC (ID, KOD, STOKID) VALUES (4, 'R5', 5);
INSERT INTO URTREC (ID, KOD, STOKID, DURUM) VALUES (5, 'R6', 2, 0);
INSERT INTO URTREC (ID, KOD, STOKID) VALUES (6, 'R7', 7);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTID, DEPOID, BIRIMID, MIKTAR) VALUES (1, 1, 1, 2, 1, 6, 2);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTTIPI, KARTID, MIKTAR) VALUES (2, 1, 2, 'H', 8, 1);
INSERT INTO URTRECHAR (ID, URTRECID, KARTID) VALUES (3, 2, 1);
INSERT INTO URTRECHAR (ID, URTRECID, KARTID) VALUES (4, 3, 1);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTID) VALUES (5, 4, 1, 1);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTID) VALUES (6, 4, 2, 4);
INSERT INTO URTRECHAR (ID, URTRECID, KARTID) VALUES (7, 5, 1);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTID) VALUES (8, 6, 1, 1);
INSERT INTO URTRECHAR (ID, URTRECID, SIRANO, KARTID) VALUES (9, 6, 2, 2);
)";

constexpr const char* kRecipeTarget = R"(
SET GENERATOR URTREC_ID_GEN TO 500;
SET GENERATOR URTRECHAR_ID_GEN TO 500;
INSERT INTO URTREC (ID, KOD, STOKID) VALUES (30, 'HEDEF', 53);
INSERT INTO URTRECHAR (ID, URTRECID, KARTID) VALUES (30, 30, 51);
INSERT INTO URTRECHAR (ID, URTRECID, KARTID) VALUES (504, 30, 52);
)";

TEST_F(CardsTest, RecipesAreCarriedOnlyWhole) {
  SourceSql(kRecipeSource);
  TargetSql(kRecipeTarget);
  // Stock 4 has no link at all, so any recipe that makes it or uses it cannot be carried whole.
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51},
                  {LinkNo::kStockCards, 2, 52},
                  {LinkNo::kStockCards, 3, 53},
                  {LinkNo::kStockCards, 5, 55},
                  {LinkNo::kStockCards, 7, 57},
                  {LinkNo::kStockCards, 8, 58},
                  {LinkNo::kDepots, 1, 41},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kBranches, 1, 91}});
  EXPECT_TRUE(CopyProductionRecipes(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // Recipe 1 took IDs 501 (lines 501, 502), recipe 6 drew 502 and failed at its second line
  // (504 is the target's); nothing of it stays.
  EXPECT_EQ(Committed("SELECT ID, KOD, STOKID, DEPOID, BIRIMID, SUBEID, GENELGRUP2 FROM URTREC "
                      "ORDER BY ID"),
            (Rows{"30|HEDEF|53|-1|-1|-1|-1", "501|R'1|51|41|96|91|96"}));
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, URTRECID, SIRANO, KARTTIPI, KARTID, DEPOID, BIRIMID, "
                      "MIKTAR FROM URTRECHAR ORDER BY ID"),
            (Rows{"30|30|0|S|51|-1|-1|0.0000", "501|501|1|S|52|41|96|2.0000",
                  "502|501|2|H|58|-1|-1|1.0000", "504|30|0|S|52|-1|-1|0.0000"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1007|501"});
  // The failed recipe is reported as a warning, not a report line, and the call still returns
  // true.
  EXPECT_EQ(ctx.Out.Warnings.size(), 1u);  // the failing line, by its database message
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});

  // A repeat run finds the card's recipe there.
  StartNextRun(true);
  // Only stocks 1, 2 and 8 are linked in this run, so recipe R7 lacks its stock card and is not
  // tried again.
  SeedLinks(
      ctx,
      {{LinkNo::kStockCards, 1, 51}, {LinkNo::kStockCards, 2, 52}, {LinkNo::kStockCards, 8, 58}});
  EXPECT_TRUE(CopyProductionRecipes(ctx));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM URTREC"), Rows{"2"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM URTRECHAR"), Rows{"4"});
}

constexpr const char* kRouteSource = R"(
INSERT INTO ROTA (ID, KOD, ADI, PLASIYERID, OZELGRUP3, YETKIKODID) VALUES (1, 'RT''1', 'Kuzey', 1, 6, 3);
INSERT INTO ROTA (ID, KOD, PLASIYERID) VALUES (2, 'RT2', 1);
INSERT INTO ROTA (ID, KOD, DURUM) VALUES (3, 'RT3', 0);
INSERT INTO ROTA_CARI (ID, ROTAID, CARIID, SIRANO) VALUES (1, 1, 1, 1);
INSERT INTO ROTA_CARI (ID, ROTAID, CARIID, SIRANO) VALUES (2, 1, 2, 2);
INSERT INTO ROTA_CARI (ID, ROTAID, CARIID, SIRANO) VALUES (3, 2, 1, 1);
)";

// RT2 is already in the target as 20, with no salesman and no stops.
constexpr const char* kRouteTarget = R"(
SET GENERATOR GEN_ROTA_ID TO 500;
SET GENERATOR GEN_ROTA_CARI_ID TO 500;
INSERT INTO ROTA (ID, KOD, PLASIYERID) VALUES (20, 'RT2', -1);
)";

struct RouteCase {
  const char* value;  // of "Rota Kartları"
  Rows routes;
  Rows stops;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.value; }

class RouteCardsTest : public CardsTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteCardsTest, NewRoutesVisitTheCarriedAccounts) {
  const RouteCase& c = GetParam();
  SourceSql(kRouteSource);
  TargetSql(kRouteTarget);
  // Salesman 1 is linked as 21 and current account 1 as 61. Current account 2 has no link.
  SeedLinks(ctx, {{LinkNo::kSalesmen, 1, 21},
                  {LinkNo::kCurrentAccounts, 1, 61},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kAuthorizationCodes, 3, 93}});
  SetOption("Rota Kartları", c.value);
  EXPECT_TRUE(CopyRouteCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // In transfer mode RT'1 is inserted as 501 with salesman 21, group 96 and authorization code 93.
  // The matched RT2 keeps its -1 values, and the passive RT3 is left out.
  EXPECT_EQ(Committed("SELECT ID, KOD, PLASIYERID, OZELGRUP3, YETKIKODID FROM ROTA ORDER BY ID"),
            c.routes);
  // Account 2 was not carried.
  EXPECT_EQ(QueryRows(Target(), "SELECT ROTAID, CARIID, SIRANO FROM ROTA_CARI ORDER BY ID"),
            c.stops);
  // Only the new route's stops are added, keeping their order numbers. RT2 matched, so its source
  // stop is not added, while both modes still link it to 20.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kRoutes, 2), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kRoutes, 3), -1);
}

INSTANTIATE_TEST_SUITE_P(Modes, RouteCardsTest,
                         ::testing::Values(RouteCase{"Aktarılacak",
                                                     {"20|RT2|-1|-1|-1", "501|RT'1|21|96|93"},
                                                     {"501|61|1", "501|-1|2"}},
                                           RouteCase{"Aktarılmayacak", {"20|RT2|-1|-1|-1"}, {}}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                           // Maps the Turkish option values to ASCII names, since gtest test names
                           // allow only letters, digits and underscores.
                           return std::string(info.param.value) == "Aktarılacak" ? "Transfer"
                                                                                 : "LinkOnly";
                         });

}  // namespace
}  // namespace devir::test
