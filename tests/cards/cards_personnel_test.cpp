// Small-business ledger accounts with their declaration definitions, and the personnel cards in
// their order: managers, workplaces that point to them, personnel records with their family
// members, addresses, identity records and media.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// A1 matches by code, B1 (another code) by name, C'1 is new; declarations of kind 1 point to A1
// and C'1, one of kind 0 belongs to the chart.
constexpr const char* kLedgerSource = R"(
INSERT INTO ISLDEF_HIZMAS (ID, KOD, ADI, KDVID, BIRIMID, YETKIKODID) VALUES (1, 'A1', 'Satışlar', 1, 6, 3);
INSERT INTO ISLDEF_HIZMAS (ID, KOD, ADI) VALUES (2, 'B1', 'Kira Gideri');
INSERT INTO ISLDEF_HIZMAS (ID, KOD, ADI, KDVID, OZELGRUP2) VALUES (3, 'C''1', 'O''nun Gideri', 1, 6);
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (1, 1, 'S1', 1);
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (2, 1, 'S2', 3);
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (3, 0, 'M1', 10);
)";

// The target holds A1 as 20 under another name and X9 as 21, whose name equals source B1's, so B1
// can match only by name. Declaration 30 of kind 1 belongs to the target.
constexpr const char* kLedgerTarget = R"(
SET GENERATOR ISLDEF_HIZMAS_ID_GEN TO 500;
SET GENERATOR GEN_MUH_BEYANNAME_TANIMI_ID TO 500;
INSERT INTO ISLDEF_HIZMAS (ID, KOD, ADI) VALUES (20, 'A1', 'Hedefte satışlar');
INSERT INTO ISLDEF_HIZMAS (ID, KOD, ADI) VALUES (21, 'X9', 'Kira Gideri');
INSERT INTO MUH_BEYANNAME_TANIMI (ID, DEFTERTURU, SATIRKODU, KARTID) VALUES (30, 1, 'ESKİ', 20);
)";

// Expected results for one option value: the committed accounts and the kind-1 declarations.
struct LedgerCase {
  const char* value;  // of "İşletme Hesap Kartları"
  Rows accounts;
  Rows declarations;  // of kind 1
};

// Prints the option value so a failing case shows which mode it ran.
void PrintTo(const LedgerCase& c, std::ostream* out) { *out << c.value; }

class LedgerAccountsTest : public CardsTest, public ::testing::WithParamInterface<LedgerCase> {};

TEST_P(LedgerAccountsTest, AccountsMatchByCodeOrNameAndTakeTheirDeclarations) {
  const LedgerCase& c = GetParam();
  SourceSql(kLedgerSource);
  TargetSql(kLedgerTarget);
  SeedLinks(
      ctx,
      {{LinkNo::kVatRates, 1, 61}, {LinkNo::kGroups, 6, 96}, {LinkNo::kAuthorizationCodes, 3, 93}});
  SetOption("İşletme Hesap Kartları", c.value);
  EXPECT_TRUE(CopyLedgerAccountCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  // In transfer mode only C'1 is inserted, as 501, with KDVID 1 becoming 61 and OZELGRUP2 6
  // becoming 96. A1 matched, so its BIRIMID 6 and YETKIKODID 3 never reach the target, whose own
  // -1 values stay.
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, BIRIMID, KDVID, OZELGRUP2, YETKIKODID FROM "
                      "ISLDEF_HIZMAS ORDER BY ID"),
            c.accounts);
  // In transfer mode the target's kind-1 declarations are replaced by the source's: S1 points
  // through A1's match to 20 and S2 to the new 501. In link-only mode the target's ESKİ stays. The
  // kind-0 row M1 is filtered out here.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT SATIRKODU, KARTID FROM MUH_BEYANNAME_TANIMI WHERE "
                      "DEFTERTURU = 1 ORDER BY SATIRKODU"),
            c.declarations);
  // Both modes link A1 to 20 by code and B1 to 21 by name.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerCards, 1), 20);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kLedgerCards, 2), 21);
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

INSTANTIATE_TEST_SUITE_P(Modes, LedgerAccountsTest,
                         ::testing::Values(LedgerCase{"Aktarılacak",
                                                      {"20|A1|Hedefte satışlar|-1|-1|-1|-1",
                                                       "21|X9|Kira Gideri|-1|-1|-1|-1",
                                                       "501|C'1|O'nun Gideri|-1|61|96|-1"},
                                                      {"S1|20", "S2|501"}},
                                           LedgerCase{"Aktarılmayacak",
                                                      {"20|A1|Hedefte satışlar|-1|-1|-1|-1",
                                                       "21|X9|Kira Gideri|-1|-1|-1|-1"},
                                                      {"ESKİ|20"}}),
                         [](const ::testing::TestParamInfo<LedgerCase>& info) {
                           // gtest test names may hold only ASCII letters, digits and underscores,
                           // which the Turkish option values are not, so each mode gets an ASCII
                           // name.
                           return std::string(info.param.value) == "Aktarılacak" ? "Transfer"
                                                                                 : "LinkOnly";
                         });

// Manager 1 is new, 2 the target has, 3's namesake is not in the target and it is carried too
// (the workplace's partner 9 has no source card at all). Personnel 1 is new with a spouse, an
// address of the spouse and one of its own, an identity record and media; its current account
// was not carried. Personnel 2 the target has.
constexpr const char* kPersonnelSource = R"(
INSERT INTO PERS_YONETICI (ID, KOD, ADI, UYRUKID, YETKIKODID) VALUES (1, 'Y''1', 'Ali', 6, 3);
INSERT INTO PERS_YONETICI (ID, KOD, ADI) VALUES (2, 'Y2', 'Veli');
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1) VALUES (1, 14000, 1, 'Yönetici adresi');
INSERT INTO NUFUS (ID, BOLUMID, KARTID, TCKIMLIKNO) VALUES (1, 14000, 1, '11111111110');
INSERT INTO PERS_ISYERI (ID, KOD, ADI, ISVERENID, ORTAK1ID, ORTAK2ID, VEKILID) VALUES (1, 'İ''1', 'Fabrika', 1, 2, 9, 1);
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1) VALUES (2, 14001, 1, 'Fabrika adresi');
INSERT INTO PERSONEL (ID, KOD, ADI, ISYERIID, CARIID, GOREVID, KANUNNOID, YETKIKODID) VALUES (1, 'P''1', 'Ayşe', 1, 5, 6, 6, 3);
INSERT INTO PERSONEL (ID, KOD, ADI, ISYERIID) VALUES (2, 'P2', 'Kaynakta', 1);
INSERT INTO PERSONEL_AILE (ID, BOLUMID, KARTID, ADI, UYRUKID) VALUES (1, 14002, 1, 'Eş', 6);
INSERT INTO PERSONEL_AILE (ID, BOLUMID, KARTID, ADI) VALUES (2, 14002, 2, 'Eşi hedefte');
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1) VALUES (3, 14002, 1, 1, 'Eşin adresi');
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1) VALUES (4, 14002, 1, -1, 'Ev');
INSERT INTO NUFUS (ID, BOLUMID, KARTID, SUBID, TCKIMLIKNO) VALUES (2, 14002, 1, -1, '22222222220');
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (7, 14002, 1, 0, 'Fotoğraf');
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (8, 14002, 1, 1, 'Başka tür');
)";

// Each card table's generator has its own base, so new rows read 501 for managers, 601 for
// workplaces, 701 for personnel and 801 for family members. Matches are Y2 (20) and P2 (30).
constexpr const char* kPersonnelTarget = R"(
SET GENERATOR PERS_YONETICI_ID_GEN TO 500;
SET GENERATOR PERS_ISYERI_ID_GEN TO 600;
SET GENERATOR PERSONEL_ID_GEN TO 700;
SET GENERATOR PERSONEL_AILE_ID_GEN TO 800;
SET GENERATOR ADRES_ID_GEN TO 900;
SET GENERATOR NUFUS_ID_GEN TO 900;
INSERT INTO PERS_YONETICI (ID, KOD, ADI) VALUES (20, 'Y2', 'Hedefteki');
INSERT INTO PERSONEL (ID, KOD, ADI, CARIID) VALUES (30, 'P2', 'Hedefteki', 99);
)";

// The three calls must run in this order. Workplaces translate manager IDs through links made by
// the first call, and personnel translate workplace IDs through the second.
TEST_F(CardsTest, PersonnelCardsReferToTheCardsCarriedBeforeThem) {
  SourceSql(kPersonnelSource);
  TargetSql(kPersonnelTarget);
  SeedLinks(ctx, {{LinkNo::kGroups, 6, 96}, {LinkNo::kAuthorizationCodes, 3, 93}});
  EXPECT_TRUE(CopyPersonnelManagerCards(ctx));
  EXPECT_TRUE(CopyPersonnelWorkplaceCards(ctx));
  EXPECT_TRUE(CopyPersonnelCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});

  // Y'1 is new with UYRUKID 6 becoming 96 and YETKIKODID 3 becoming 93. Y2 matched 20 and keeps
  // the target's -1 values.
  EXPECT_EQ(Committed("SELECT ID, KOD, UYRUKID, YETKIKODID FROM PERS_YONETICI ORDER BY ID"),
            (Rows{"20|Y2|-1|-1", "501|Y'1|96|93"}));
  // Partner 9 was never carried: none.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, KOD, ISVERENID, ORTAK1ID, ORTAK2ID, VEKILID FROM "
                      "PERS_ISYERI"),
            Rows{"601|İ'1|501|20|-1|501"});
  // The workplace took employer and deputy 1 as 501 and partner 2 as the matched 20. P'1 takes
  // ISYERIID 601, CARIID -1 (current account 5 is unlinked), GOREVID and KANUNNOID 96, and
  // YETKIKODID 93. The matched P2 keeps the target's CARIID 99.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT ID, KOD, ISYERIID, CARIID, GOREVID, KANUNNOID, "
                      "YETKIKODID FROM PERSONEL ORDER BY ID"),
            (Rows{"30|P2|-1|99|-1|-1|-1", "701|P'1|601|-1|96|96|93"}));
  // Only the new personnel's family member is added, as 801 under 701. The family row of the
  // matched P2 is not added.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, BOLUMID, KARTID, ADI, UYRUKID FROM PERSONEL_AILE"),
            Rows{"801|14002|701|Eş|96"});
  // The spouse's address names the spouse's new row.
  EXPECT_EQ(QueryRows(Target(), "SELECT BOLUMID, KARTID, SUBID, ADRES1 FROM ADRES ORDER BY ID"),
            (Rows{"14000|501|-1|Yönetici adresi", "14001|601|-1|Fabrika adresi",
                  "14002|701|801|Eşin adresi", "14002|701|-1|Ev"}));
  // The manager's identity record moves under 501. The personnel's own record, with SUBID -1,
  // moves under 701.
  EXPECT_EQ(QueryRows(Target(), "SELECT BOLUMID, KARTID, TCKIMLIKNO FROM NUFUS ORDER BY ID"),
            (Rows{"14000|501|11111111110", "14002|701|22222222220"}));
  // Only the SUBTIP 0 media row is carried, keeping source ID 7; the SUBTIP 1 row is not.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KARTID, ADI FROM MEDIA"), Rows{"7|701|Fotoğraf"});
  // One audit row per new card, each with its family's table ID.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO ORDER BY RECORDID"),
            (Rows{"1028|501", "1029|601", "1030|701"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPersonnel, 2), 30);
  // The family link is what lets the spouse's address carry SUBID 801 rather than the source's 1.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPersonnelFamily, 1), 801);
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});

  // A repeat run matches every card and adds no sub-record.
  StartNextRun(true);
  SeedLinks(ctx, {{LinkNo::kGroups, 6, 96}, {LinkNo::kAuthorizationCodes, 3, 93}});
  EXPECT_TRUE(CopyPersonnelManagerCards(ctx));
  EXPECT_TRUE(CopyPersonnelWorkplaceCards(ctx));
  EXPECT_TRUE(CopyPersonnelCards(ctx));
  // P'1 now matches 701 by code, so the sub-record counts stay at the first run's values.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM PERSONEL"), Rows{"2"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM ADRES"), Rows{"4"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM PERSONEL_AILE"), Rows{"1"});
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kPersonnel, 1), 701);
}

}  // namespace
}  // namespace devir::test
