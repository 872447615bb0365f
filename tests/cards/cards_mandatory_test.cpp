// The mandatory reference cards of a cards run, first and repeat runs, into a target whose IDs
// differ from the source's.
#include <gtest/gtest.h>

#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"
#include "support/cards_fixture.h"

namespace devir::test {
namespace {

using Rows = std::vector<std::string>;

// Source IDs are small; the target has its own cards under other IDs and draws new ones from
// 500 on, so an ID left untranslated points nowhere (or to the wrong card) in the target.
constexpr const char* kSource = R"(
INSERT INTO PARAMETRE (ID, BOLUMID, PARAMETRE) VALUES (1, 10000, '33=2' || ASCII_CHAR(13) || ASCII_CHAR(10) || '36=2');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'USD', 'Amerikan Doları');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (3, 'EUR', 'Avro');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (4, 'GBP', 'İngiliz Sterlini Şğüöç Türü');
INSERT INTO USERS (ID, USERNAME, PASWORD, NAMESURNAME, ACCESS, WALLPAPER) VALUES (1, 'ADMIN', 'A1B2', 'Yönetici', 'STOK=1', 'mavi.jpg');
INSERT INTO USERS (ID, USERNAME, PASWORD, NAMESURNAME, ACCESS) VALUES (2, 'O''NEIL', 'C3''D4', 'Ayşe O''Neil', 'CARI=1');
INSERT INTO USERS (ID, USERNAME, PASWORD, NAMESURNAME, ACCESS) VALUES (3, 'D''ARCY', 'p''w', 'Jean D''Arcy', 'KASA=1');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (1, 1, 'G1', 'Birinci Grup');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (2, 2, 'IST', 'İstanbul');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (3, 1, '', 'Kodsuz');
INSERT INTO SUBE (ID, KOD, ADI) VALUES (1, 'MRK', 'Merkez');
INSERT INTO SUBE (ID, KOD, ADI) VALUES (2, 'SB''2', 'Ege Şubesi');
INSERT INTO YETKIKODU (ID, KOD, ADI) VALUES (1, 'Y1', 'Muhasebe');
INSERT INTO DEPO (ID, KOD, ADI, DURUM, OZELGRUP1, OZELGRUP2, OZELALAN1, SUBEID, YETKIKODID, NOTLAR) VALUES (1, 'ANA', 'Ana Depo', 1, 1, 2, 'Raf A', 1, 1, 'ana not');
INSERT INTO DEPO (ID, KOD, ADI, OZELGRUP1, SUBEID, YETKIKODID) VALUES (2, 'D''2', 'Yan Depo', 2, 2, -1);
INSERT INTO YETKILI (ID, BOLUMID, KARTID, ADI) VALUES (1, 11500, 1, 'Ali');
INSERT INTO YETKILI (ID, BOLUMID, KARTID, ADI) VALUES (2, 11500, 2, 'Veli');
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1, SEHIRID) VALUES (1, 11500, 1, -1, 'Ana cadde', 2);
INSERT INTO ADRES (ID, BOLUMID, KARTID, SUBID, ADRES1, SEHIRID, ULKEID) VALUES (2, 11500, 2, 2, 'Veli sokak', 2, 1);
INSERT INTO MUH_HESAP (ID, KOD, ADI, OZELGRUP1, YETKIKODID) VALUES (1, '100', 'Kasa', 1, 1);
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (2, '391', 'Hesaplanan KDV');
INSERT INTO MUH_HESAP (ID, KOD, ADI) VALUES (3, '191', 'İndirilecek KDV');
INSERT INTO KDV (ID, ORAN, ADI, MUHHES_ALIS, MUHHES_ALISIADE, MUHHES_SATIS, MUHHES_SATISIADE) VALUES (1, 18, 'KDV 18', 3, 2, 2, 3);
INSERT INTO KDV (ID, ORAN, ADI, MUHHES_ALIS, MUHHES_SATIS) VALUES (2, 8, 'KDV 8', 3, 2);
INSERT INTO DEPARTMAN (ID, NOSU, ADI, KDVID) VALUES (1, 1, 'Gıda', 1);
INSERT INTO DEPARTMAN (ID, NOSU, ADI, KDVID) VALUES (2, 2, 'Şarküteri', 2);
INSERT INTO BARKOD_PLU (ID, TIPI, ONKOD, ADI) VALUES (4, 0, '27', 'Terazi');
INSERT INTO OT_PLAN (ID, KOD, ADI, DURUM, YETKIKODID) VALUES (1, 'P1', 'Üç Taksit', 1, 1);
INSERT INTO OT_PLAN (ID, KOD, ADI, DURUM) VALUES (2, 'P2', 'Eski Plan', 0);
INSERT INTO OT_PLAN_HAR (ID, OTPLANID, SIRANO, GUN, ORAN) VALUES (1, 1, 1, 30, 50);
INSERT INTO OT_PLAN_HAR (ID, OTPLANID, SIRANO, GUN, ORAN) VALUES (2, 1, 2, 60, 50);
INSERT INTO PERS_SSK_KESINTI (ID, KOD, ADI, ISCIPAYI) VALUES (1, 'S1', 'Normal', 14);
INSERT INTO SUBE_DEPO_KULLANICI (ID, USERSID, SUBEID, DEPOID) VALUES (1, 1, 1, 1);
INSERT INTO SUBE_DEPO_KULLANICI (ID, USERSID, SUBEID, DEPOID) VALUES (2, 2, 2, 2);
INSERT INTO SUBE_DEPO_KULLANICI (ID, USERSID, SUBEID, DEPOID) VALUES (3, 2, 9, 2);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID, VARSAYILAN_SUBEMI) VALUES (1, 1, 1, 1);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID) VALUES (2, 2, 2);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID) VALUES (3, 1, 9);
INSERT INTO USERS_YETKIKODU (ID, USERSID, BOLUMID, FISTIP, YETKIKODUID) VALUES (1, 2, 11000, -1, 1);
INSERT INTO USERS_YETKIKODU (ID, USERSID, BOLUMID, FISTIP, YETKIKODUID) VALUES (2, 2, 11000, -1, 9);
)";

// The target already holds cards the run must find by natural key rather than by ID: TL is 7,
// while EUR and GBP differ from its EURO and STG only by symbol. Depot 1 has the same ID as the
// source's main depot but another code, and it owns authorised person 70 and address 80. KDV 90
// shares rate 18 with source rate 1. PERS_SSK_KESINTI 5 has no source counterpart.
constexpr const char* kTarget = R"(
SET GENERATOR DOVIZ_ID_GEN TO 500;
SET GENERATOR USERS_ID_GEN TO 500;
SET GENERATOR GRUP_ID_GEN TO 500;
SET GENERATOR SUBE_ID_GEN TO 500;
SET GENERATOR YETKIKODU_ID_GEN TO 500;
SET GENERATOR DEPO_ID_GEN TO 500;
SET GENERATOR KDV_ID_GEN TO 500;
SET GENERATOR OT_PLAN_ID_GEN TO 500;
SET GENERATOR OT_PLAN_HAR_ID_GEN TO 500;
SET GENERATOR YETKILI_ID_GEN TO 500;
SET GENERATOR ADRES_ID_GEN TO 500;
SET GENERATOR SUBE_DEPO_KULLANICI_ID_GEN TO 500;
SET GENERATOR SUBE_KULLANICI_YETKI_ID_GEN TO 500;
SET GENERATOR USERS_YETKIKODU_ID_GEN TO 500;
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (7, 'TL', 'Türk Lirası');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (8, 'EURO', 'Avro');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (9, 'STG', 'İngiliz Sterlini Şğüöç Türü');
INSERT INTO USERS (ID, USERNAME, PASWORD, NAMESURNAME, ACCESS) VALUES (30, 'ADMIN', 'ESKI', 'Eski Ad', 'X=0');
INSERT INTO USERS (ID, USERNAME, PASWORD, NAMESURNAME) VALUES (31, 'D''ARCY', 'eski', 'Eski');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (40, 2, 'IST', 'İstanbul');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (41, 1, '', 'Kodsuz');
INSERT INTO SUBE (ID, KOD, ADI) VALUES (60, 'MRK', 'Merkez (eski)');
INSERT INTO DEPO (ID, KOD, ADI, SUBEID) VALUES (1, 'ESKI', 'Eski Ana Depo', 60);
INSERT INTO YETKILI (ID, BOLUMID, KARTID, ADI) VALUES (70, 11500, 1, 'Eski Yetkili');
INSERT INTO ADRES (ID, BOLUMID, KARTID, ADRES1) VALUES (80, 11500, 1, 'Eski adres');
INSERT INTO KDV (ID, ORAN, ADI) VALUES (90, 18, 'Yüzde 18');
INSERT INTO DEPARTMAN (ID, NOSU, ADI) VALUES (95, 1, 'Gıda');
INSERT INTO PERS_SSK_KESINTI (ID, KOD, ADI) VALUES (5, 'ESKI', 'Eski oran');
)";

// Every carried foreign key of the mandatory families and the table it points to. A value is -1
// or the ID of a row that exists in the target.
struct Reference {
  // Table whose rows carry the key, aliased R in the check query.
  const char* table;
  // Column of R holding the key; rows where it is -1 are not checked.
  const char* column;
  // Table the key must name by ID, aliased T.
  const char* target;
  // Raw SQL filter on R, pasted into the WHERE clause; 1=1 keeps every row.
  const char* where = "1=1";
};
// The two KARTID checks are limited to BOLUMID 11500, the section the depot sub-records use here.
// ADRES.SUBID points into YETKILI, so an address's contact must be the translated authorised
// person, not the source's ID.
constexpr Reference kReferences[] = {
    {"DEPO", "OZELGRUP1", "GRUP"},
    {"DEPO", "OZELGRUP2", "GRUP"},
    {"DEPO", "SUBEID", "SUBE"},
    {"DEPO", "YETKIKODID", "YETKIKODU"},
    {"YETKILI", "KARTID", "DEPO", "BOLUMID=11500"},
    {"ADRES", "KARTID", "DEPO", "BOLUMID=11500"},
    {"ADRES", "SUBID", "YETKILI"},
    {"ADRES", "SEHIRID", "GRUP"},
    {"ADRES", "ULKEID", "GRUP"},
    {"ADRES", "BOLGEKODUID", "GRUP"},
    {"MUH_HESAP", "OZELGRUP1", "GRUP"},
    {"MUH_HESAP", "YETKIKODID", "YETKIKODU"},
    {"KDV", "MUHHES_ALIS", "MUH_HESAP"},
    {"KDV", "MUHHES_ALISIADE", "MUH_HESAP"},
    {"KDV", "MUHHES_SATIS", "MUH_HESAP"},
    {"KDV", "MUHHES_SATISIADE", "MUH_HESAP"},
    {"DEPARTMAN", "KDVID", "KDV"},
    {"OT_PLAN", "YETKIKODID", "YETKIKODU"},
    {"OT_PLAN_HAR", "OTPLANID", "OT_PLAN"},
    {"SUBE_DEPO_KULLANICI", "USERSID", "USERS"},
    {"SUBE_DEPO_KULLANICI", "SUBEID", "SUBE"},
    {"SUBE_DEPO_KULLANICI", "DEPOID", "DEPO"},
    {"SUBE_KULLANICI_YETKI", "USERSID", "USERS"},
    {"SUBE_KULLANICI_YETKI", "SUBEID", "SUBE"},
    {"USERS_YETKIKODU", "USERSID", "USERS"},
    {"USERS_YETKIKODU", "YETKIKODUID", "YETKIKODU"},
};

// Each test starts from both scripts above; the repeat-run test adds more source SQL later.
class MandatoryCardsTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    SourceSql(kSource);
    TargetSql(kTarget);
  }
};

// Runs the whole mandatory family once, then checks every reference in kReferences for an ID
// missing from its target table.
TEST_F(MandatoryCardsTest, FirstRunLeavesNoUntranslatedSourceIdInTheCarriedRows) {
  MandatoryCards(ctx);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(ctx.Out.Warnings, Rows{});

  // For DEPO.SUBEID the query counts depots whose SUBEID is neither -1 nor a SUBE ID. Source depot
  // 2 has SUBEID 2, and no target branch has ID 2, so leaving it untranslated would count 1.
  for (const auto& r : kReferences) {
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + r.table + " R WHERE " + r.where +
                            " AND R." + r.column + " <> -1 AND NOT EXISTS (SELECT 1 FROM " +
                            r.target + " T WHERE T.ID = R." + r.column + ")";
    // The streamed table.column names the reference that failed.
    EXPECT_EQ(Count(Target(), sql), 0) << r.table << "." << r.column;
  }

  // The references land on the cards with the same natural keys.
  EXPECT_EQ(Committed("SELECT D.ID, D.KOD, G1.KOD, G2.KOD, S.KOD, Y.ADI FROM DEPO D "
                      "LEFT JOIN GRUP G1 ON G1.ID = D.OZELGRUP1 LEFT JOIN GRUP G2 ON G2.ID = "
                      "D.OZELGRUP2 LEFT JOIN SUBE S ON S.ID = D.SUBEID LEFT JOIN YETKIKODU Y ON "
                      "Y.ID = D.YETKIKODID ORDER BY D.ID"),
            (Rows{"1|ANA|G1|IST|MRK|Muhasebe", "501|D'2|IST|<null>|SB'2|<null>"}));
  // Only NOSU 2 joins a VAT rate. The matched department 95 has no KDVID, and the run does not
  // fill one in.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT D.NOSU, K.ADI FROM DEPARTMAN D JOIN KDV K ON K.ID = D.KDVID "
                      "ORDER BY D.NOSU"),
            (Rows{"2|KDV 8"}));
  // The new department keeps its source ID 2 instead of drawing one from 500 on; NOSU 1 matches
  // the target's 95.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, NOSU FROM DEPARTMAN ORDER BY NOSU"),
            (Rows{"95|1", "2|2"}));
  // BARKOD_PLU likewise keeps source ID 4.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, ONKOD FROM BARKOD_PLU"), (Rows{"4|27"}));
  // Active plan P1 becomes 501, and its two lines become 501 and 502 with OTPLANID translated.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT P.ID, H.ID, H.SIRANO, H.GUN FROM OT_PLAN P JOIN OT_PLAN_HAR H "
                      "ON H.OTPLANID = P.ID ORDER BY H.SIRANO"),
            (Rows{"501|501|1|30", "501|502|2|60"}));
  // P2 has DURUM 0 and is not carried.
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM OT_PLAN WHERE KOD = 'P2'"), 0);
  // Only the source's deduction remains, under its source ID 1; the target's own row 5 is gone.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM PERS_SSK_KESINTI"), (Rows{"1|S1"}));
  // The rights with an unlinked branch or authorization code are left out.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT U.USERNAME, S.KOD, D.KOD FROM SUBE_DEPO_KULLANICI R JOIN "
                      "USERS U ON U.ID = R.USERSID JOIN SUBE S ON S.ID = R.SUBEID JOIN DEPO "
                      "D ON D.ID = R.DEPOID ORDER BY U.USERNAME"),
            (Rows{"ADMIN|MRK|ANA", "O'NEIL|SB'2|D'2"}));
  // ADMIN's right lands on the matched user 30, O'NEIL's on the new user 501. Source row 3, for
  // branch 9, has no branch and is dropped.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT R.USERSID, S.KOD FROM SUBE_KULLANICI_YETKI R JOIN SUBE S ON "
                      "S.ID = R.SUBEID ORDER BY S.KOD"),
            (Rows{"30|MRK", "501|SB'2"}));
  // Source row 2 names authorization code 9, which does not exist, so only row 1 arrives.
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT U.USERNAME, Y.ADI FROM USERS_YETKIKODU R JOIN USERS U ON "
                      "U.ID = R.USERSID JOIN YETKIKODU Y ON Y.ID = R.YETKIKODUID"),
            (Rows{"O'NEIL|Muhasebe"}));
  // The rights write no links; the cards do.
  EXPECT_EQ(Count(Target(),
                  "SELECT COUNT(*) FROM LINKTABLE WHERE TBLNO NOT IN ('1','2','3','4',"
                  "'5','6','7','8','9','40','213','214')"),
            0);
  // 7 is the target card that source currency 2 (TL) links to, as the next test checks.
  EXPECT_EQ(ctx.Facts.LocalCurrencyId, 7);
}

// Currencies match only by SEMBOL, so EUR and GBP become new cards. Their names clash with the
// target's, so each name takes "_" and its symbol: "Avro_EUR". The GBP name is 27 characters, and
// appending "_GBP" would make 31. Cutting to 30 characters, counted as letters not bytes, leaves
// "..._GB".
TEST_F(MandatoryCardsTest, CurrenciesMatchBySymbolAndANameClashTakesTheSymbolCutTo30) {
  MandatoryCards(ctx);
  EXPECT_EQ(Committed("SELECT ID, SEMBOL, ADI FROM DOVIZ ORDER BY ID"),
            (Rows{"7|TL|Türk Lirası", "8|EURO|Avro", "9|STG|İngiliz Sterlini Şğüöç Türü",
                  "501|USD|Amerikan Doları", "502|EUR|Avro_EUR",
                  "503|GBP|İngiliz Sterlini Şğüöç Türü_GB"}));
  // Pairs of source ID and expected target ID; a failure prints the source ID.
  for (auto [source, expected] : {std::pair{1, 501}, {2, 7}, {3, 502}, {4, 503}})
    EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kCurrencies, source), expected) << source;
}

// ADMIN and D'ARCY match target users 30 and 31 by USERNAME. They keep their IDs but take the
// source's password, name, ACCESS and WALLPAPER, with quotes intact. D'ARCY has no source
// wallpaper and stays null. O'NEIL is new as 501.
TEST_F(MandatoryCardsTest, UsersMatchedInTheFirstRunTakeTheSourceValuesQuotesIncluded) {
  MandatoryCards(ctx);
  EXPECT_EQ(
      Committed("SELECT ID, USERNAME, PASWORD, NAMESURNAME, ACCESS, WALLPAPER FROM USERS "
                "ORDER BY ID"),
      (Rows{"30|ADMIN|A1B2|Yönetici|STOK=1|mavi.jpg", "31|D'ARCY|p'w|Jean D'Arcy|KASA=1|<null>",
            "501|O'NEIL|C3'D4|Ayşe O'Neil|CARI=1|<null>"}));
}

// Source depot 1 overwrites target depot 1 in place although their codes differ (ESKI vs ANA), and
// links 1 to 1.
TEST_F(MandatoryCardsTest, MainDepotIsRefreshedFromSourceDepotOneWithItsSubRecords) {
  MandatoryCards(ctx);
  EXPECT_EQ(Committed("SELECT ID, KOD, ADI, OZELALAN1, NOTLAR FROM DEPO WHERE ID = 1"),
            (Rows{"1|ANA|Ana Depo|Raf A|ana not"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kDepots, 1), 1);
  // The target's own authorised person and address of depot 1 are replaced by the source's.
  EXPECT_EQ(
      QueryRows(Target(), "SELECT KARTID, ADI FROM YETKILI WHERE BOLUMID = 11500 ORDER BY ID"),
      (Rows{"1|Ali", "501|Veli"}));
  // Address 1 has SUBID -1, hence no contact. Address 2's SUBID 2 is translated to Veli's new row
  // 501, and both SEHIRID values of 2 are translated to IST (40).
  EXPECT_EQ(QueryRows(Target(),
                      "SELECT A.KARTID, A.ADRES1, Y.ADI, G.KOD FROM ADRES A LEFT JOIN "
                      "YETKILI Y ON Y.ID = A.SUBID LEFT JOIN GRUP G ON G.ID = A.SEHIRID "
                      "WHERE A.BOLUMID = 11500 ORDER BY A.ID"),
            (Rows{"1|Ana cadde|<null>|IST", "501|Veli sokak|Veli|IST"}));
  // Only source address 2 has a ULKEID; its 1 becomes G1's new ID.
  EXPECT_EQ(QueryRows(Target(), "SELECT G.KOD FROM ADRES A JOIN GRUP G ON G.ID = A.ULKEID"),
            Rows{"G1"});
}

// KDV 90 is the target's rate-18 card. After the run its four account columns name the target
// accounts with the source's codes: 191 for purchases and sales returns, 391 for sales and
// purchase returns.
TEST_F(MandatoryCardsTest, VatRateMatchedInTheFirstRunTakesTheSourceAccounts) {
  MandatoryCards(ctx);
  EXPECT_EQ(Committed("SELECT K.ID, A1.KOD, A2.KOD, A3.KOD, A4.KOD FROM KDV K "
                      "JOIN MUH_HESAP A1 ON A1.ID = K.MUHHES_ALIS "
                      "JOIN MUH_HESAP A2 ON A2.ID = K.MUHHES_ALISIADE "
                      "JOIN MUH_HESAP A3 ON A3.ID = K.MUHHES_SATIS "
                      "JOIN MUH_HESAP A4 ON A4.ID = K.MUHHES_SATISIADE WHERE K.ORAN = 18"),
            (Rows{"90|191|391|391|191"}));
}

// A second run after a finished first run; the source then gains a new card in each family and
// changes some carried ones.
TEST_F(MandatoryCardsTest, RepeatRunOnlyLinksExceptCurrenciesDepotsAndDeductions) {
  MandatoryCards(ctx);
  StartNextRun(true);
  // New source cards of every family, changed values of cards carried before.
  SourceSql(R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (5, 'CHF', 'İsviçre Frangı');
UPDATE USERS SET PASWORD = 'YENI' WHERE USERNAME = 'ADMIN';
INSERT INTO USERS (ID, USERNAME) VALUES (4, 'YENI');
INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (4, 1, 'G4', 'Yeni');
INSERT INTO SUBE (ID, KOD, ADI) VALUES (3, 'YENI', 'Yeni Şube');
INSERT INTO YETKIKODU (ID, KOD, ADI) VALUES (2, 'Y2', 'Satış');
INSERT INTO DEPO (ID, KOD, ADI) VALUES (3, 'D3', 'Üçüncü Depo');
UPDATE DEPO SET ADI = 'Ana Depo 2' WHERE ID = 1;
INSERT INTO KDV (ID, ORAN, ADI) VALUES (3, 1, 'KDV 1');
INSERT INTO DEPARTMAN (ID, NOSU, ADI) VALUES (3, 3, 'Yeni');
INSERT INTO BARKOD_PLU (ID, TIPI, ONKOD) VALUES (5, 0, '28');
INSERT INTO OT_PLAN (ID, KOD, ADI, DURUM) VALUES (3, 'P3', 'Yeni Plan', 1);
INSERT INTO SUBE_KULLANICI_YETKI (ID, USERSID, SUBEID) VALUES (4, 1, 2);
DELETE FROM PERS_SSK_KESINTI;
INSERT INTO PERS_SSK_KESINTI (ID, KOD, ADI) VALUES (2, 'S2', 'Yeni oran');
)");
  // Counts a table's rows; used both before and after the second run.
  const auto before = [&](const char* table) {
    return Count(Target(), std::string("SELECT COUNT(*) FROM ") + table);
  };
  // Families that a repeat run only links: their row counts must not move although each has a new
  // source row.
  const char* unchanged[] = {"USERS",
                             "GRUP",
                             "SUBE",
                             "YETKIKODU",
                             "KDV",
                             "DEPARTMAN",
                             "OT_PLAN",
                             "OT_PLAN_HAR",
                             "BARKOD_PLU",
                             "SUBE_DEPO_KULLANICI",
                             "SUBE_KULLANICI_YETKI",
                             "USERS_YETKIKODU",
                             "YETKILI",
                             "ADRES"};
  std::vector<int> counts;
  for (const char* t : unchanged) counts.push_back(before(t));

  MandatoryCards(ctx);
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  ctx.New.CommitRetaining();
  for (size_t i = 0; i < std::size(unchanged); ++i)
    EXPECT_EQ(before(unchanged[i]), counts[i]) << unchanged[i];
  // The source changed ADMIN's password to YENI, but the repeat run leaves the target's A1B2.
  EXPECT_EQ(QueryRows(Target(), "SELECT PASWORD FROM USERS WHERE USERNAME = 'ADMIN'"),
            Rows{"A1B2"});
  // Currencies are still carried: CHF gets the next ID, 504.
  EXPECT_EQ(QueryRows(Target(), "SELECT SEMBOL FROM DOVIZ WHERE ID > 500 ORDER BY ID"),
            (Rows{"USD", "EUR", "GBP", "CHF"}));
  // Depots are still carried: depot 1 takes its new name, and D3 is new as 502.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD, ADI FROM DEPO ORDER BY ID"),
            (Rows{"1|ANA|Ana Depo 2", "501|D'2|Yan Depo", "502|D3|Üçüncü Depo"}));
  // Deductions are replaced as a whole: S1 leaves with its source row, and S2 arrives under ID 2.
  EXPECT_EQ(QueryRows(Target(), "SELECT ID, KOD FROM PERS_SSK_KESINTI"), (Rows{"2|S2"}));
  // The chart was copied again, which reset every account reference: the matched VAT rate
  // takes its accounts again although nothing else of it changes in a repeat run.
  EXPECT_EQ(QueryRows(Target(), "SELECT MUHHES_ALIS, MUHHES_SATIS FROM KDV WHERE ID = 90"),
            Rows{"3|2"});
  // The links are rebuilt by matching, quotes in codes included.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kUsers, 1), 30);
  // Branch 2 and depot 2 link again to the 501 cards inserted by the first run.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBranches, 2), 501);
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kDepots, 2), 501);
  // New group 4 is only looked for, not inserted, so it stays unlinked.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kGroups, 4), -1);
  // The department link of source 1 reads 1, not the row ID 95 seen in the first-run test.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kDepartments, 1), 1);
  // LocalCurrencyId is left to the run in a repeat run.
  EXPECT_EQ(ctx.Facts.LocalCurrencyId, -1);
}

// A group without a code cannot match by KOD. Source group 3 is inserted as 502 after G1 takes
// 501, while the target's own code-less 41 is not used.
TEST_F(MandatoryCardsTest, GroupWithoutCodeIsInsertedOnceAcrossUnfinishedFirstRuns) {
  MandatoryCards(ctx);
  EXPECT_EQ(Committed("SELECT ID FROM GRUP WHERE TIP = 1 AND KOD = '' ORDER BY ID"),
            (Rows{"41", "502"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kGroups, 3), 502);
  // Another first run on the same target (the first one ended before its mark was written, as a
  // killed run does) takes the entry the first one inserted instead of inserting it again; the
  // target's own code-less entry 41 stays apart.
  StartNextRun(false);
  // Only the groups are run again.
  TransferGroups(ctx);
  EXPECT_EQ(Committed("SELECT ID FROM GRUP WHERE TIP = 1 AND KOD = '' ORDER BY ID"),
            (Rows{"41", "502"}));
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kGroups, 3), 502);
  // G1 is not inserted twice either.
  EXPECT_EQ(Committed("SELECT COUNT(*) FROM GRUP WHERE KOD = 'G1'"), Rows{"1"});
}

// No shared rows; each test loads its own.
class FailingRowsTest : public CardsTest {};

// The check constraints make exactly one currency (XXX) and one group (BOZUK) fail in the target.
TEST_F(FailingRowsTest, AFailingGroupIsSkippedAndAFailingCurrencyEndsItsFamily) {
  SourceSql(R"(
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (1, 'USD', 'Dolar');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (2, 'XXX', 'Bozuk');
INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (3, 'EUR', 'Avro');
INSERT INTO GRUP (ID, TIP, KOD) VALUES (1, 1, 'G1');
INSERT INTO GRUP (ID, TIP, KOD) VALUES (2, 1, 'BOZUK');
INSERT INTO GRUP (ID, TIP, KOD) VALUES (3, 1, 'G3');
)");
  TargetSql(R"(
ALTER TABLE DOVIZ ADD CONSTRAINT DOVIZ_DENEME CHECK (SEMBOL <> 'XXX');
ALTER TABLE GRUP ADD CONSTRAINT GRUP_DENEME CHECK (KOD <> 'BOZUK');
)");
  // The currency family stops at XXX, so EUR after it is never carried.
  EXPECT_FALSE(TransferCurrencies(ctx));
  // Groups skip BOZUK, carry G3 and still report success.
  EXPECT_TRUE(TransferGroups(ctx));
  // Only the currency failure adds a report line; the group failure shows only as a warning.
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"DOVIZ tanımları aktarılamadı!"});
  // The currency before the failing one was committed with the next ID drawn.
  EXPECT_EQ(Committed("SELECT SEMBOL FROM DOVIZ"), Rows{"USD"});
  EXPECT_EQ(QueryRows(Target(), "SELECT KOD FROM GRUP ORDER BY KOD"), (Rows{"G1", "G3"}));
  // The skipped group gets no link.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kGroups, 2), -1);
  // Both failures leave the database's message.
  ASSERT_EQ(ctx.Out.Warnings.size(), 2u);
  // The currency warning contains the table prefix and the violated constraint's name from the
  // database message.
  EXPECT_NE(ctx.Out.Warnings[0].find("DOVIZ: "), std::string::npos) << ctx.Out.Warnings[0];
  EXPECT_NE(ctx.Out.Warnings[0].find("DOVIZ_DENEME"), std::string::npos) << ctx.Out.Warnings[0];
  // rfind at position 0 tests that the group warning begins with "GRUP: ".
  EXPECT_EQ(ctx.Out.Warnings[1].rfind("GRUP: ", 0), 0u) << ctx.Out.Warnings[1];
}

// MandatoryDone set to true makes this a repeat run, which only links by code. Source 1 links to
// 10 first. Linking source 2 to 11 then fails because source 9 already holds 11.
TEST_F(FailingRowsTest, AFailureInARepeatRunIsReportedWithoutRollingBack) {
  SourceSql(
      "INSERT INTO SUBE (ID, KOD) VALUES (1, 'A'); INSERT INTO SUBE (ID, KOD) VALUES (2, 'B');");
  // Two target branches under one source's pair: the second link repeats the target ID.
  TargetSql(
      "INSERT INTO SUBE (ID, KOD) VALUES (10, 'A'); INSERT INTO SUBE (ID, KOD) VALUES (11, 'B');");
  ctx.Links.LinkAdd(LinkNo::kBranches, 9, 11);
  ctx.Facts.MandatoryDone = true;
  EXPECT_FALSE(TransferBranches(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{"SUBE tanımları aktarılamadı!"});
  // The link written before the failure survives.
  EXPECT_EQ(ctx.Links.LinkTarget(LinkNo::kBranches, 1), 10);
}

// With no source rows the family succeeds without writing anything.
TEST_F(FailingRowsTest, EmptySourceTableWritesNoLinksAndNoReportLine) {
  EXPECT_TRUE(TransferBranches(ctx));
  EXPECT_EQ(ctx.Out.ReportLines, Rows{});
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM LINKTABLE"), 0);
}

}  // namespace
}  // namespace devir::test
