// Parameter sections with their card keys translated (a value holding a source ID comes out
// holding the target ID), the tables that travel with sections, and the POS settings and credit
// definitions.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "cards/parameters.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// One case of the table below: a section number, its raw text, and the text expected back once
// card keys are translated against the links seeded in the test body. The name doubles as the
// gtest suffix through the naming lambda.
struct SectionCase {
  const char* name;
  // Passed as the section to TranslateParameterText, and it decides which keys count as card keys.
  // In 11700, 003=4 becomes 84 through the bank-account link while 010=1 passes unchanged.
  int section;
  const char* text;
  // Each expected line ends in CRLF even where the input's last line had none. Card keys the
  // section knows but the text lacks are appended as -1 after the given lines, in the order the
  // translator lists them.
  const char* expected;
};

// gtest prints parameters through this overload; without it a failing case would be shown as the
// struct's raw bytes rather than its name.
void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.name; }

class ParameterTextTest : public CardsTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(ParameterTextTest, CardKeysHoldTargetIds) {
  // Links are kept per kind, so source ID 1 maps to 21 as a manager, 61 as a VAT rate and 41 as a
  // depot. Each key must therefore go through the kind it names. User 7 mapping to 7 is still a
  // carried user, unlike user 6, which has no link at all.
  SeedLinks(ctx, {{LinkNo::kManagers, 1, 21},
                  {LinkNo::kWorkplaces, 2, 22},
                  {LinkNo::kCurrencies, 3, 23},
                  {LinkNo::kVatRates, 1, 61},
                  {LinkNo::kGroups, 6, 96},
                  {LinkNo::kDepots, 1, 41},
                  {LinkNo::kDepots, 2, 42},
                  {LinkNo::kUsers, 5, 15},
                  {LinkNo::kUsers, 7, 7},
                  {LinkNo::kCashBoxes, 3, 73},
                  {LinkNo::kBankAccounts, 4, 84},
                  {LinkNo::kLedgerCards, 9, 109}});
  const SectionCase& c = GetParam();
  // Trace for DefaultDepots. DEF_DEPO_-1=1 keeps its -1 user part and takes depot 41. DEF_DEPO_5=2
  // becomes DEF_DEPO_15=42. DEF_DEPO_6 is dropped because user 6 has no link. DEF_DEPO_7=9 keeps
  // user 7, but depot 9 is unlinked and gives -1. DIGER is not a card key and passes unchanged.
  EXPECT_EQ(TranslateParameterText(ctx, c.section, c.text), c.expected);
}

// Names come from SectionCase::name, so each must be unique and made only of letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    Sections, ParameterTextTest,
    ::testing::Values(
        // Keys missing from the source's list come in as -1.
        SectionCase{"General", 10000, "81=1\r\n87=2\r\n36=3\r\nFIRMA=O'nun\r\n",
                    "81=21\r\n87=22\r\n36=23\r\nFIRMA=O'nun\r\n82=-1\r\n35=-1\r\n50=-1\r\n"
                    "23=-1\r\n37=-1\r\n38=-1\r\n"},
        // -2 ("all shelves") stays.
        SectionCase{"Stock", 11000, "002=1\r\n080=-2\r\n081=6\r\n",
                    "002=61\r\n080=-2\r\n081=96\r\n003=-1\r\n074=-1\r\n"},
        // User 5 is 15 in the target, user 6 was not carried, user 7 keeps its ID.
        SectionCase{"DefaultDepots", 11500,
                    "DEF_DEPO_-1=1\r\nDEF_DEPO_5=2\r\nDEF_DEPO_6=1\r\nDEF_DEPO_7=9\r\nDIGER=x",
                    "DEF_DEPO_-1=41\r\nDEF_DEPO_15=42\r\nDEF_DEPO_7=-1\r\nDIGER=x\r\n"},
        SectionCase{"DefaultCashBoxes", 11800, "DEF_KASA_5=3\r\nDEF_KASA_-1=4\r\n",
                    "DEF_KASA_15=73\r\nDEF_KASA_-1=-1\r\n"},
        // A value that is not a number counts as -1.
        SectionCase{"PosBank", 11700, "003=4\r\n010=1\r\n", "003=84\r\n010=1\r\n"},
        SectionCase{"NotANumber", 11700, "003=abc\r\n", "003=-1\r\n"},
        SectionCase{"NotListed", 12500, "01=1\r\n02=30", "01=1\r\n02=30\r\n"}),
    [](const ::testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

// Sections 10300 (one of its account keys), 12700 with withholding, 10200 with exchange-rate
// links, 14002 with extra payments, 11000 with the barcode counter; the target has 10300 with
// a key of its own, and rows of the tables that are replaced.
constexpr const char* kSource = R"(
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (1, 10300, '001=10' || ASCII_CHAR(13) || ASCII_CHAR(10) || '003=1');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (2, 12700, '48=6');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (3, 10200, 'KURTIPI=1');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (4, 14002, '30=6');
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (5, 11000, '006=1');
INSERT INTO TEVKIFAT (ID, KOD, ADI, MUHHES_KDV_ALIS, MUHHES_TEVKDV_SATIS) VALUES (1, 'T''2', '2/10', 10, 11);
INSERT INTO KUR_BAGLANTI1 (ID, TARIH, KOD) VALUES (1, '2025-01-01', 'KB1');
INSERT INTO KUR_BAGLANTI2 (ID, KURBAG1ID, DOVIZID, KURYERIID) VALUES (1, 1, 3, 6);
INSERT INTO PERS_EKODEME_KESINTI (ID, KOD, ADI) VALUES (7, 'EK1', 'Yemek');
SET GENERATOR KOD_OTOMATIK_BARKOD TO 2000;
)";

// Every generator starts at 500, so rows the copy inserts get 501 upward. The target's ID-20 rows
// show which tables are replaced and which sections stay.
constexpr const char* kTarget = R"(
SET GENERATOR PARAMETRE_ID_GEN TO 500;
SET GENERATOR TEVKIFAT_ID_GEN TO 500;
SET GENERATOR KUR_BAGLANTI1_ID_GEN TO 500;
SET GENERATOR KUR_BAGLANTI2_ID_GEN TO 500;
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (20, 10300, 'HEDEF=1');
INSERT INTO TEVKIFAT (ID, KOD) VALUES (20, 'ESKİ');
INSERT INTO KUR_BAGLANTI1 (ID, TARIH, KOD) VALUES (20, '2024-01-01', 'ESKİ');
INSERT INTO PERS_EKODEME_KESINTI (ID, KOD) VALUES (20, 'ESKİ');
)";

// Loads both databases and the run's links. SeedRunLinks is called again after StartNextRun, so
// the second run translates with the same links.
class ParametersTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    SeedRunLinks();
  }
  void SeedRunLinks() {
    // Ledger accounts 10 and 11 feed key 001 of section 10300 and the withholding row's account
    // columns. Group 6 feeds 48 in 12700, 30 in 14002 and KURYERIID. Currency 3 feeds DOVIZID.
    SeedLinks(ctx, {{LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kGroups, 6, 96},
                    {LinkNo::kCurrencies, 3, 23}});
  }
};

TEST_F(ParametersTest, SectionsReplaceTheTargetsWithTheirTables) {
  EXPECT_TRUE(CopyParameters(ctx, kAllParameterSections));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});
  // CRLF is replaced by ';' so that a section's multi-line text compares as a single row.
  const char* sections =
      "SELECT ID, BOLUMID, REPLACE(PARAMETRE, ASCII_CHAR(13) || ASCII_CHAR(10), ';') FROM "
      "PARAMETRE ORDER BY BOLUMID";
  // The target's own key of section 10300 is gone; a section it lacked is added.
  const Rows params = {"502|10200|KURTIPI=1;",
                       "20|10300|001=510;003=1;002=-1;004=-1;005=-1;006=-1;009=-1;011=-1;012=-1;"
                       "013=-1;015=-1;017=-1;018=-1;019=-1;020=-1;025=-1;026=-1;027=-1;028=-1;"
                       "029=-1;031=-1;032=-1;033=-1;034=-1;035=-1;036=-1;038=-1;039=-1;071=-1;"
                       "072=-1;073=-1;074=-1;075=-1;076=-1;077=-1;078=-1;079=-1;080=-1;081=-1;"
                       "082=-1;083=-1;084=-1;085=-1;086=-1;087=-1;",
                       "504|11000|006=1;002=-1;003=-1;074=-1;080=-1;081=-1;",
                       "501|12700|48=96;49=-1;50=-1;", "503|14002|30=96;"};
  // Section 10300 keeps the target's ID 20 but carries the source's text instead of HEDEF=1. The
  // sections the target lacked drew 501 to 504 in source-ID order (12700 was source row 2, so it
  // got 501), which is why ordering by BOLUMID shows the IDs out of sequence.
  EXPECT_EQ(Committed(sections), params);
  // The target's ESKİ row is gone. MUHHES_KDV_ALIS 10 becomes 510 and MUHHES_TEVKDV_SATIS 11
  // becomes 511. MUHHES_KDV_SATIS, absent in the source, reads -1, and the doubled quote in 'T''2'
  // arrives as T'2.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, KOD, MUHHES_KDV_ALIS, MUHHES_KDV_SATIS, "
                      "MUHHES_TEVKDV_SATIS FROM TEVKIFAT"),
            Rows{"501|T'2|510|-1|511"});
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM KUR_BAGLANTI1"), Rows{"501|KB1"});
  // The detail row follows its header's new ID 501, with currency 3 becoming 23 and group 6
  // becoming 96.
  EXPECT_EQ(QueryRows(Target(), "SELECT KURBAG1ID, DOVIZID, KURYERIID FROM KUR_BAGLANTI2"),
            Rows{"501|23|96"});
  // Unlike the other tables this one keeps the source's ID 7 rather than drawing from a generator,
  // and the target's row 20 is gone.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM PERS_EKODEME_KESINTI"), Rows{"7|EK1"});
  // Section 11000 brings the source's barcode generator value of 2000 with it.
  EXPECT_EQ(QueryRows(Target(), "SELECT GEN_ID(KOD_OTOMATIK_BARKOD, 0) FROM RDB$DATABASE"),
            Rows{"2000"});

  // Carrying the sections again replaces what the first run brought.
  StartNextRun(true);
  SeedRunLinks();
  EXPECT_TRUE(CopyParameters(ctx, kAllParameterSections));
  // The counts equal the first run's, so a second run replaces its own rows instead of adding to
  // them.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM PARAMETRE"), Rows{"5"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM TEVKIFAT"), Rows{"1"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM KUR_BAGLANTI2"), Rows{"1"});
}

TEST_F(ParametersTest, OneSectionLeavesTheOthersAlone) {
  // Only 12700 is added, while the target's 10300 with HEDEF=1 and its exchange-rate table stay,
  // since KUR_BAGLANTI1 travels with 10200.
  EXPECT_TRUE(CopyParameters(ctx, 12700));
  EXPECT_EQ(Committed("SELECT BOLUMID FROM PARAMETRE ORDER BY BOLUMID"), (Rows{"10300", "12700"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT KOD FROM KUR_BAGLANTI1"), Rows{"ESKİ"});
}

TEST_F(ParametersTest, AUserPartThatIsNotANumberStopsTheStep) {
  SourceSql("INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (9, 11500, 'DEF_DEPO_X=1');");
  // Unlike a value that is not a number, which becomes -1, a user part that is not a number fails
  // the whole step. The test expects one report line, one warning and nothing of section 11500
  // committed.
  EXPECT_FALSE(CopyParameters(ctx, 11500));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"PARAMETRE tanımları aktarılamadı!"});
  EXPECT_EQ(ctx.Out.Warnings.size(), 1u);
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM PARAMETRE WHERE BOLUMID = 11500"), Rows{"0"});
}

// Settings PA'1 are new: its quick keys hold a carried card, one not carried, and none (-1).
// Credit definitions: kind 1 points to a bank account, kind 0 to a current account; number 3
// the target has.
constexpr const char* kPosSource = R"(
INSERT INTO POSAYAR (ID, KOD, ADI, MSG) VALUES (1, 'PA''1', 'Mağaza', '4=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || '5=2' || ASCII_CHAR(13) || ASCII_CHAR(10) || '6=-1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'BIRIM=ADET');
INSERT INTO POSAYAR (ID, KOD, MSG) VALUES (2, 'PA2', '4=1');
INSERT INTO POSKREDI (ID, NUMARA, AYARID, HESTIP, HESID) VALUES (1, 1, 1, 1, 4);
INSERT INTO POSKREDI (ID, NUMARA, AYARID, HESTIP, HESID) VALUES (2, 2, 2, 0, 4);
INSERT INTO POSKREDI (ID, NUMARA, AYARID, HESTIP, HESID) VALUES (3, 3, 1, 0, 4);
)";

// PA2 is already in the target as 20 with MSG 4=77, and credit number 3 as 30 under that setting.
constexpr const char* kPosTarget = R"(
SET GENERATOR POSAYAR_ID_GEN TO 500;
SET GENERATOR POSKREDI_ID_GEN TO 500;
INSERT INTO POSAYAR (ID, KOD, MSG) VALUES (20, 'PA2', '4=77');
INSERT INTO POSKREDI (ID, NUMARA, AYARID, HESID) VALUES (30, 3, 20, 77);
)";

TEST_F(CardsTest, PosSettingsAndCreditDefinitionsInAFirstRunOnly) {
  SourceSql(kPosSource);
  TargetSql(kPosTarget);
  // Only stock 1 is linked, so key 5=2 in PA'1 has no card. Source ID 4 resolves to 84 as a bank
  // account or 64 as a current account.
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51},
                  {LinkNo::kBankAccounts, 4, 84},
                  {LinkNo::kCurrentAccounts, 4, 64}});
  EXPECT_TRUE(CopyPosSettings(ctx));
  EXPECT_TRUE(CopyPosCreditDefinitions(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // PA2 matched by code keeps the target's own MSG. The new PA'1 (501) has 4=1 translated to 51,
  // 5=2 as -1, 6=-1 unchanged and BIRIM=ADET untouched.
  EXPECT_EQ(Committed("SELECT ID, KOD, REPLACE(MSG, ASCII_CHAR(13) || ASCII_CHAR(10), ';') FROM "
                      "POSAYAR ORDER BY ID"),
            (Rows{"20|PA2|4=77", "501|PA'1|4=51;5=-1;6=-1;BIRIM=ADET;"}));
  // HESTIP picks the link kind, so the same HESID 4 becomes 84 for kind 1 and 64 for kind 0.
  // AYARID follows the settings' links: 1 becomes 501 and 2 becomes 20. Number 3 stays as the
  // target's row 30, and the source's row 3 is not added.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, NUMARA, AYARID, HESTIP, HESID FROM POSKREDI ORDER BY "
                      "ID"),
            (Rows{"30|3|20|0|77", "501|1|501|1|84", "502|2|20|0|64"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPosSettings, 2), 20);

  // A repeat run only links.
  StartNextRun(true);
  SeedLinks(ctx, {{LinkNo::kStockCards, 1, 51}});
  SourceSql("INSERT INTO POSAYAR (ID, KOD) VALUES (3, 'PA3');");
  // The new PA3 is not inserted and no credit row is added (the counts stay 2 and 3), yet PA'1 is
  // still linked to 501.
  EXPECT_TRUE(CopyPosSettings(ctx));
  EXPECT_TRUE(CopyPosCreditDefinitions(ctx));
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM POSAYAR"), Rows{"2"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM POSKREDI"), Rows{"3"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPosSettings, 1), 501);
}

}  // namespace
}  // namespace devir::test
