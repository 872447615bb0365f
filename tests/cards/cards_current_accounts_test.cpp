// Current accounts: new accounts with their sub-records, matched accounts mended with the
// target's cheques, bonds and personnel following them, risk limits, link-only mode and a
// failing row.
#include <gtest/gtest.h>

#include "cards/card_families.h"
#include "engine/trigger_switch.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

constexpr const char* kSource = R"(
INSERT INTO CARI (ID, KOD, ADI, DURUM, DOVIZID, MUHHES_ALIS, MUHHES_SATIS, PLASIYERID, YETKIKODID, SATIS_OT_PLANID, OZELGRUP1, ACIK_HES_LIMIT, ACIK_HES_LIMIT_TIPI, CEK_SENET_LIMIT, CEK_SENET_LIMIT_TIPI) VALUES (1, 'M''1', 'O''Neil Ltd', 1, 2, 10, 11, 5, 3, 4, 6, 1000, 2, 500, 1);
INSERT INTO CARI (ID, KOD, ADI, DURUM) VALUES (2, 'PASİF', 'Pasif', 0);
INSERT INTO CARI (ID, KOD, ADI, DURUM, MUHHES_ALIS, MUHHES_SATIS, PLASIYERID, YETKIKODID, ACIK_HES_LIMIT, ACIK_HES_LIMIT_TIPI) VALUES (3, 'VAR', 'Kaynaktaki ad', 1, 10, 11, 5, 3, 9000, 2);
INSERT INTO YETKILI (ID, BOLUMID, KARTID, ADI) VALUES (7, 11200, 1, 'Ali');
INSERT INTO YETKILI (ID, BOLUMID, KARTID, ADI) VALUES (8, 11500, 1, 'Depo yetkilisi');
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1, SEHIRID) VALUES (1, 11200, 1, -1, 'Merkez', 6);
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1, SEHIRID) VALUES (2, 11200, 1, 7, 'Ali''nin evi', 99);
INSERT INTO NUFUS (ID, BOLUMID, KARTID, SUBID, TCKIMLIKNO) VALUES (1, 11200, 1, 7, '12345678901');
INSERT INTO CARI_BANKA (ID, CARIID, BANKAID, DOVIZID, HESAPNO) VALUES (1, 1, 6, 2, '4455');
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (1, 11200, 1, 0, 'Vergi levhası');
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (2, 11200, 1, 1, 'Başka tür');
INSERT INTO CSKART (ID, TIP, PORTFOYNO, CARIID) VALUES (1, '1', 'S''01', 3);
INSERT INTO CSKART (ID, TIP, PORTFOYNO, CARIID) VALUES (2, '0', 'Ç01', 3);
INSERT INTO PERSONEL (ID, KOD, CARIID) VALUES (1, 'P''1', 3);
)";

// The target's generators stand at 500 (media at 40), so that an ID left untranslated shows.
constexpr const char* kTarget = R"(
SET GENERATOR CARI_ID_GEN TO 500;
SET GENERATOR YETKILI_ID_GEN TO 500;
SET GENERATOR ADRES_ID_GEN TO 500;
SET GENERATOR NUFUS_ID_GEN TO 500;
SET GENERATOR CARI_BANKA_ID_GEN TO 500;
SET GENERATOR MEDIA_ID_GEN TO 40;
INSERT INTO CARI (ID, KOD, ADI, ACIK_HES_LIMIT, ACIK_HES_LIMIT_TIPI) VALUES (30, 'VAR', 'Hedefteki ad', 700, 1);
INSERT INTO MEDIA (ID, BOLUMID, KARTID, SUBTIP, ADI) VALUES (1, 11000, 99, 0, 'Hedefin resmi');
INSERT INTO CSKART (ID, TIP, PORTFOYNO, CARIID) VALUES (10, '1', 'S''01', -1);
INSERT INTO CSKART (ID, TIP, PORTFOYNO, CARIID) VALUES (11, '0', 'Ç01', -1);
INSERT INTO PERSONEL (ID, KOD, CARIID) VALUES (10, 'P''1', -1);
)";

class CurrentAccountsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
    // What the families before them linked.
    SeedLinks(ctx, {{LinkNo::kCurrencies, 2, 72},
                    {LinkNo::kLedgerAccounts, 10, 510},
                    {LinkNo::kLedgerAccounts, 11, 511},
                    {LinkNo::kSalesmen, 5, 95},
                    {LinkNo::kAuthorizationCodes, 3, 93},
                    {LinkNo::kPaymentPlans, 4, 94},
                    {LinkNo::kGroups, 6, 96}});
  }
};

// Bonds and personnel are switched off as steps of their own, so the only way their target rows
// can change is the account step pointing them at the matched account; cheques stay behind because
// that is left to their own step.
TEST_F(CurrentAccountsTest, NewAccountTakesItsSubRecordsAndMatchedOneIsMended) {
  SetOption("Müşteri Senet Kartları", "Aktarılmayacak");
  SetOption("Personel Sicil Kartları", "Aktarılmayacak");
  // In transfer mode the account step records that current account cards were selected, which
  // link-only mode leaves false; empty report lines and warnings mean no row failed.
  EXPECT_TRUE(CopyCurrentAccountCards(ctx));
  EXPECT_TRUE(ctx.Facts.CariCardsSelected);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});

  // The matched account 30 keeps its own name and risk limit (700, type 1) but takes the source's
  // ledger accounts, salesman and authorization code through the seeded links (10→510, 11→511,
  // 5→95, 3→93). The new account draws 501 from the generator standing at 500. Columns the source
  // leaves unset read -1, and limits show four decimals.
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, DOVIZID, MUHHES_ALIS, MUHHES_SATIS, PLASIYERID, "
                      "YETKIKODID, SATIS_OT_PLANID, OZELGRUP1, ALIS_GRUPID, ACIK_HES_LIMIT, "
                      "ACIK_HES_LIMIT_TIPI FROM CARI ORDER BY ID"),
            (Rows{"30|VAR|Hedefteki ad|-1|510|511|95|93|-1|-1|-1|700.0000|1",
                  "501|M'1|O'Neil Ltd|72|510|511|95|93|94|96|-1|1000.0000|2"}));
  // Only the inserted account gets a RECINFO row; the matched account 30 gets none.
  EXPECT_EQ(QueryRows(Target(), "SELECT TABLEID, RECORDID FROM RECINFO"), Rows{"1002|501"});
  // Source ID 1 now maps to the drawn ID and 3 to the matched one; later families translate their
  // references through these links.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 1), 501);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 2), -1);  // passive: never linked
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 3), 30);

  // Sub-records of section 11200 only, under new IDs; the address of the authorised person
  // points to the new one, the card's own keeps -1; a media ID the target uses is drawn anew.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, BOLUMID, KARTID, ADI FROM YETKILI"),
            Rows{"501|11200|501|Ali"});
  // The contact is linked too, which lets the address and identity rows with SUBID 7 be rewritten
  // to 501.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kContacts, 7), 501);
  // The card's own address keeps SUBID -1 and its city 6 becomes 96 through the group link; the
  // contact's address points to contact 501, and its city 99, which has no link, falls to -1.
  EXPECT_EQ(QueryRows(Target(), "SELECT KARTID, SUBID, ADRES1, SEHIRID FROM ADRES ORDER BY ID"),
            (Rows{"501|-1|Merkez|96", "501|501|Ali'nin evi|-1"}));
  EXPECT_EQ(QueryRows(Target(), "SELECT KARTID, SUBID, TCKIMLIKNO FROM NUFUS"),
            Rows{"501|501|12345678901"});
  // Bank 6 is translated through the group link (6→96) and currency 2 through the currency link
  // (2→72).
  EXPECT_EQ(QueryRows(Target(), "SELECT CARIID, BANKAID, DOVIZID, HESAPNO FROM CARI_BANKA"),
            Rows{"501|96|72|4455"});
  // The target already uses media ID 1 and its generator stands at 40, so the carried row gets 41;
  // the source's row of SUBTIP 1 is not carried.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, BOLUMID, KARTID, ADI FROM MEDIA ORDER BY ID"),
            (Rows{"1|11000|99|Hedefin resmi", "41|11200|501|Vergi levhası"}));

  // The bonds, which this run does not carry, and the personnel follow the matched account;
  // the cheques are carried by their own step.
  EXPECT_EQ(QueryRows(Target(), "SELECT PORTFOYNO, CARIID FROM CSKART ORDER BY ID"),
            (Rows{"S'01|30", "Ç01|-1"}));
  // The personnel card that pointed at -1 now points at the matched account 30.
  EXPECT_EQ(QueryRows(Target(), "SELECT KOD, CARIID FROM PERSONEL"), Rows{"P'1|30"});
}

// With risk limits off, the new account gets 0 and type 0 for both limits instead of the source's
// 1000/2 and 500/1; the matched account keeps its 700/1.
TEST_F(CurrentAccountsTest, WithoutRiskLimitsNewAccountsHaveNoneAndMatchedOnesKeepTheirs) {
  SetOption("Cari Kartları/Cari Risk Limitleri", "Aktarılmayacak");
  EXPECT_TRUE(CopyCurrentAccountCards(ctx));
  EXPECT_EQ(Committed("SELECT KOD, ACIK_HES_LIMIT, ACIK_HES_LIMIT_TIPI, CEK_SENET_LIMIT, "
                      "CEK_SENET_LIMIT_TIPI FROM CARI ORDER BY ID"),
            (Rows{"VAR|700.0000|1|0.0000|0", "M'1|0.0000|0|0.0000|0"}));
  // Personnel and papers are carried by their own steps: nothing followed the account.
  EXPECT_EQ(QueryRows(Target(), "SELECT CARIID FROM CSKART UNION ALL SELECT CARIID FROM PERSONEL"),
            (Rows{"-1", "-1", "-1"}));
}

// Link-only mode writes nothing: the matched row keeps -1 in its ledger account and salesman, no
// card is inserted, and the selected fact stays false.
TEST_F(CurrentAccountsTest, LinkOnlyModeChangesNothingAndOnlyLinks) {
  SetOption("Cari Kartları", "Aktarılmayacak");
  SetOption("Personel Sicil Kartları", "Aktarılmayacak");
  EXPECT_TRUE(CopyCurrentAccountCards(ctx));
  EXPECT_FALSE(ctx.Facts.CariCardsSelected);
  EXPECT_EQ(Committed("SELECT ID, MUHHES_ALIS, PLASIYERID FROM CARI"), Rows{"30|-1|-1"});
  EXPECT_EQ(QueryRows(Target(), "SELECT CARIID FROM PERSONEL"), Rows{"-1"});
  // Matching by code still links source 3 to target 30, while the new source account 1 stays
  // unlinked (-1).
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 3), 30);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrentAccounts, 1), -1);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
}

// Accounts 4 and 5 come after the others in the source; target check constraints reject an address
// with ADRES1 'Merkez' and the account coded BOZUK.
TEST_F(CurrentAccountsTest, FailingSubRecordIsPassedOverAndFailingAccountEndsTheFamily) {
  SourceSql(
      "INSERT INTO CARI (ID, KOD, ADI) VALUES (4, 'BOZUK', 'Bozuk');"
      "INSERT INTO CARI (ID, KOD, ADI) VALUES (5, 'SONRA', 'Sonraki');");
  TargetSql(
      "ALTER TABLE ADRES ADD CONSTRAINT ADRES_DENEME CHECK (ADRES1 <> 'Merkez');"
      "ALTER TABLE CARI ADD CONSTRAINT CARI_DENEME CHECK (KOD <> 'BOZUK');");
  // A failing account makes the step return false with one report line; account 5 is never
  // written, so the family ends at the first failing card.
  EXPECT_FALSE(CopyCurrentAccountCards(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"Cari tanımları aktarılamadı!"});
  // The address copy of the first account stopped at its failing row; the account stayed.
  EXPECT_EQ(Committed("SELECT KOD FROM CARI ORDER BY ID"), (Rows{"VAR", "M'1"}));
  // Both addresses of the first account are missing: the address copy stopped at its first row,
  // which failed, while the identity copy after it still wrote its row.
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM ADRES"), Rows{"0"});
  EXPECT_EQ(QueryRows(Target(), "SELECT COUNT(*) FROM NUFUS"), Rows{"1"});
  // One warning per failure, in order: the address row first, then the account; each starts with
  // its prefix (rfind at 0 tests for a prefix) and names the constraint.
  ASSERT_EQ(ctx.Out.Warnings.size(), 2u);
  EXPECT_EQ(ctx.Out.Warnings[0].rfind("ADRES: ", 0), 0u) << ctx.Out.Warnings[0];
  EXPECT_NE(ctx.Out.Warnings[0].find("ADRES_DENEME"), std::string::npos) << ctx.Out.Warnings[0];
  EXPECT_EQ(ctx.Out.Warnings[1].rfind("Cari: ", 0), 0u) << ctx.Out.Warnings[1];
  EXPECT_NE(ctx.Out.Warnings[1].find("CARI_DENEME"), std::string::npos) << ctx.Out.Warnings[1];
  // The triggers switched off for the copy are active again even though the step failed.
  EXPECT_EQ(InactiveTriggers(Target()), Rows{});
}

}  // namespace
}  // namespace devir::test
