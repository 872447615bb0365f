// The demo companies: references hold, totals and open items agree with the movements, the
// special cases the transfer must meet are there, one seed gives the same data, and the stored
// paths and passwords decode back.
#include "demo/demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "db/database.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "support/test_db.h"

namespace devir::demo {
namespace {

namespace fs = std::filesystem;

DemoResult GenerateInto(const test::TempDir& dir, uint64_t seed) {
  DemoOptions o;
  o.folder = dir.Path().string();
  o.scale = 1;
  o.seed = seed;
  // The test templates hold the same schema; copying them is faster than loading it.
  const fs::path data = DEVIR_TEST_DATA;
  // Each template is checked on its own, so one can be present without the other; a missing file
  // leaves that option at its default.
  if (fs::exists(data / "company.fdb")) o.blankCompany = (data / "company.fdb").string();
  if (fs::exists(data / "integration.fdb"))
    o.blankIntegration = (data / "integration.fdb").string();
  return GenerateDemo(o);
}

// Reads the single value of the first row as a 64-bit integer. The case queries below rely on this
// accepting negative results too: COUNT(DISTINCT x) - k, MIN over counts, and a product of counts
// all come back through here.
int64_t Count(db::Transaction& tr, const std::string& sql) { return tr.QueryValue(sql).AsInt64(); }

// Renders each row as its columns' Display text, each followed by "|", so a row (5, 1, 2025)
// becomes "5|1|2025|". A multiset ignores row order but keeps duplicates, so two equal rows must
// appear twice on both sides. Rows match only when their rendered text matches, so two queries
// being compared must give columns whose Display output agrees, not merely equal values.
std::multiset<std::string> QueryRows(db::Transaction& tr, const std::string& sql) {
  std::multiset<std::string> out;
  for (const auto& row : db::QueryAll(tr, sql)) {
    std::string line;
    for (const db::Value& v : row) line += v.Display() + "|";
    out.insert(line);
  }
  return out;
}

// Rows in one set and not in the other, for the failure message.
std::string Difference(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  // Both inputs are sorted multisets, so set_difference keeps multiplicity: if a holds "x" twice
  // and b once, onlyA gets one "x". The labels assume a holds the movement side and b the totals
  // side, which is how CheckTotals calls it.
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyA));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyB));
  std::string out;
  // At most five rows of each side are listed, which keeps a large mismatch readable in the
  // failure output.
  for (size_t i = 0; i < onlyA.size() && i < 5; ++i) out += "\n  movements only: " + onlyA[i];
  for (size_t i = 0; i < onlyB.size() && i < 5; ++i) out += "\n  totals only:    " + onlyB[i];
  return out;
}

// The fixture generates the demo companies once per suite, with seed 7, and keeps them in static
// members shared by every test. Each test then opens its own attachment to the source company and
// one transaction on it. The tests here only run queries, so one generated set can serve them all.
class Demo : public ::testing::Test {
 protected:
  // Generation is the costly step, so it runs once for the whole suite rather than once per test.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<test::TempDir>();
    result_ = std::make_unique<DemoResult>(GenerateInto(*dir_, 7));
  }
  // The result is dropped before the folder that holds its database files.
  static void TearDownTestSuite() {
    result_.reset();
    dir_.reset();
  }

  // Opens the source company for each test. The transaction is built on att_, so att_ must be open
  // first.
  void SetUp() override {
    att_ = db::Attachment::Open(result_->source.file, ServerAccount());
    tr_ = std::make_unique<db::Transaction>(att_);
  }
  // The transaction is released before the attachment it was made on is closed; reversing the two
  // steps would close the attachment under a live transaction.
  void TearDown() override {
    tr_.reset();
    att_.Close();
  }

  static std::unique_ptr<test::TempDir> dir_;
  static std::unique_ptr<DemoResult> result_;
  db::Attachment att_;
  std::unique_ptr<db::Transaction> tr_;
};

// Definitions of the static members, empty until SetUpTestSuite fills them.
std::unique_ptr<test::TempDir> Demo::dir_;
std::unique_ptr<DemoResult> Demo::result_;

// Every reference points to an existing row or is -1.
void CheckReferences(db::Transaction& tr) {
  // One foreign-key link to check: rows of table whose column must name an ID of parent.
  struct Ref {
    const char* table;
    const char* column;
    const char* parent;
    const char* where;  // which rows of `table` refer to `parent` through `column`
  };
  // A column may appear several times with different parents when its meaning depends on another
  // field. For example, CARI_HAREKET.OWNERID goes to CARI_FIS, FATURA or CSB_KART according to
  // OWN_BOLUMID, and CSB_HAREKET.CARIBANKAID goes by its CARIBANKA letter. "1=1" applies the link
  // to every row.
  const Ref refs[] = {
      {"STOK", "KDVID", "KDV", "1=1"},
      {"STOK", "OWNER_STOK_ID", "STOK", "1=1"},
      {"STOK", "OTVID", "OTV", "1=1"},
      {"STOK", "DEPOID", "DEPO", "1=1"},
      {"STOK", "MUHHES_YI_SATIS", "MUH_HESAP", "1=1"},
      {"STOK", "OZELGRUP1", "GRUP", "1=1"},
      {"STK_BIRIM", "STOKID", "STOK", "1=1"},
      {"STK_BIRIM", "BIRIMID", "GRUP", "1=1"},
      {"STK_DEPOBILGI", "DEPOID", "DEPO", "DEPOID <> -2"},
      {"STK_BARKOD", "BARKODTIPI", "BARKOD_PLU", "BARKODTIPI > 0"},
      {"STK_KOMBINI", "BOYUT01ID", "GRUP", "1=1"},
      {"STK_MUADIL", "SUBSTOKID", "STOK", "1=1"},
      {"STK_FIYAT", "STOKID", "STOK", "1=1"},
      {"STK_FIYAT", "CARIID", "CARI", "1=1"},
      {"STK_FIS_HAR", "KARTID", "STOK", "KARTTIPI IN ('S', 'H')"},
      {"STK_FIS_HAR", "KARTID", "SBT_KIYMET", "KARTTIPI = 'A'"},
      {"STK_FIS_HAR", "DEPOID", "DEPO", "1=1"},
      {"STK_FIS_HAR", "CARIID", "CARI", "1=1"},
      {"STK_FIS_HAR", "STKFISID", "STK_FIS", "1=1"},
      {"STK_FIS_HAR", "FATFISID", "FATURA", "1=1"},
      {"STK_FIS_HAR", "SIPHARID", "SIP_HAR", "1=1"},
      {"STK_FIS_HAR", "SUBEID", "SUBE", "1=1"},
      {"STK_SERIHAR", "SERIID", "STK_SERI", "1=1"},
      {"STK_SERIHAR", "FISHARID", "STK_FIS_HAR", "1=1"},
      {"STK_SERI", "GIRISDEPOID", "DEPO", "1=1"},
      {"FATURA", "CARIID", "CARI", "1=1"},
      {"FATURA", "MUHFISID", "MUH_FIS", "1=1"},
      {"FATURA", "IRSALIYEID", "STK_FIS", "1=1"},
      {"SIPARIS", "FATURAID", "FATURA", "1=1"},
      {"SIP_HAR", "FISID", "SIPARIS", "1=1"},
      {"URTFIS", "URTRECID", "URTREC", "1=1"},
      {"URTFIS", "STKFISID", "STK_FIS", "1=1"},
      {"URTRECHAR", "KARTID", "STOK", "1=1"},
      {"CARI", "PLASIYERID", "PLASIYER", "1=1"},
      {"CARI", "MUHHES_SATIS", "MUH_HESAP", "1=1"},
      {"CARI", "SATIS_OT_PLANID", "OT_PLAN", "1=1"},
      {"CARI_HAREKET", "CARIID", "CARI", "1=1"},
      {"CARI_HAREKET", "DOVIZID", "DOVIZ", "1=1"},
      {"CARI_HAREKET", "SUBEID", "SUBE", "1=1"},
      {"CARI_HAREKET", "OWNERID", "CARI_FIS", "OWN_BOLUMID IN (13100, 13130, 13160)"},
      {"CARI_HAREKET", "OWNERID", "FATURA", "OWN_BOLUMID = 12700"},
      {"CARI_HAREKET", "OWNERID", "CSB_KART", "OWN_BOLUMID = 13050"},
      {"ODEMETAHSILAT", "CARIID", "CARI", "1=1"},
      {"ODEMETAHSILAT", "FISHARID", "CARI_HAREKET", "BA <> 2 AND OWN_BOLUMID <> 13050"},
      {"ODEMETAHSILAT", "FISHARID", "CSB_HAREKET", "BA <> 2 AND OWN_BOLUMID = 13050"},
      {"ODEMETAHSILAT", "OWNERID", "ODEMETAHSILAT", "BA = 2"},
      {"ODEMETAHSILAT", "SUBOWNERID", "ODEMETAHSILAT", "BA = 2"},
      {"ODEMETAHSILAT", "TAKSITCSKARTID", "CSKART", "1=1"},
      {"CARI_FIS", "POSAKTARFISID", "CARI_FIS", "1=1"},
      {"CARI_FIS", "MUHFISID", "MUH_FIS", "1=1"},
      {"CARI_FIS", "KARTID", "KASA", "BOLUMID = 13130"},
      {"CARI_FIS", "KARTID", "BANKA_HESAP", "BOLUMID = 13160"},
      {"CARI_FIS", "CI_KARTID", "CARI", "1=1"},
      {"KASA_HAREKET", "KASAID", "KASA", "1=1"},
      {"KASA_HAREKET", "OWNERID", "CARI_FIS", "1=1"},
      {"BANKA_HAREKET", "HESAPID", "BANKA_HESAP", "1=1"},
      {"BANKA_HESAP", "MASRAFID", "STOK", "1=1"},
      {"KASA_USERYET", "USERID", "USERS", "1=1"},
      {"MUH_HAREKET", "FISID", "MUH_FIS", "1=1"},
      {"MUH_HAREKET", "HESID", "MUH_HESAP", "1=1"},
      {"MUH_HESAP", "MUHHES_OWNERID", "MUH_HESAP", "1=1"},
      {"KDV", "MUHHES_SATIS", "MUH_HESAP", "1=1"},
      {"CSB_HAREKET", "CSKARTID", "CSKART", "1=1"},
      {"CSB_HAREKET", "BORDROID", "CSB_KART", "1=1"},
      {"CSB_HAREKET", "CARIBANKAID", "CARI", "CARIBANKA = 'C'"},
      {"CSB_HAREKET", "CARIBANKAID", "BANKA_HESAP", "CARIBANKA = 'B'"},
      {"CSB_HAREKET", "CARIBANKAID", "KASA", "CARIBANKA = 'K'"},
      {"CSKART", "CARIID", "CARI", "1=1"},
      {"SBT_KIYMET_AMORTISMAN", "KARTID", "SBT_KIYMET", "1=1"},
      {"SBT_KIYMET_AMORTISMAN", "SBTFISID", "SBT_KIYMET_AMORT_FIS", "SBTFISID <> 0"},
      {"SBT_KIYMET_AMORTISMAN", "MUHFISID", "MUH_FIS", "1=1"},
      {"PERSONEL", "ISYERIID", "PERS_ISYERI", "1=1"},
      {"PERSONEL", "CARIID", "CARI", "1=1"},
      {"PERSONEL_AILE", "KARTID", "PERSONEL", "1=1"},
      {"PERS_ISYERI", "ISVERENID", "PERS_YONETICI", "1=1"},
      {"PERS_PUANTAJ_AYLIK", "PERSONELID", "PERSONEL", "1=1"},
      {"PERS_PUANTAJ_AYLIK_FIS", "MUHFISID", "MUH_FIS", "1=1"},
      {"ADRES", "KARTID", "CARI", "BOLUMID = 11200"},
      {"ADRES", "KARTID", "PERSONEL", "BOLUMID = 14002"},
      {"ADRES", "KARTID", "DEPO", "BOLUMID = 11500"},
      {"ADRES", "SUBID", "YETKILI", "BOLUMID <> 14002"},
      {"ADRES", "SUBID", "PERSONEL_AILE", "BOLUMID = 14002"},
      {"NUFUS", "SUBID", "PERSONEL_AILE", "BOLUMID = 14002"},
      {"YETKILI", "KARTID", "CARI", "BOLUMID = 11200"},
      {"SUBE_DEPO_KULLANICI", "DEPOID", "DEPO", "1=1"},
      {"SUBE_KULLANICI_YETKI", "SUBEID", "SUBE", "1=1"},
      {"USERS_YETKIKODU", "YETKIKODUID", "YETKIKODU", "1=1"},
      {"OT_PLAN_HAR", "OTPLANID", "OT_PLAN", "1=1"},
      {"ROTA_CARI", "CARIID", "CARI", "1=1"},
      {"TEKSER_ARIZA_HAREKET", "KARTID", "STOK", "1=1"},
      {"TEKSER_FIS_PARCA", "FISID", "TEKNIK_SERVIS_FIS", "1=1"},
      {"TEKSER_FIS_PARCA", "FATURAID", "FATURA", "1=1"},
      {"CRM_SERVIS_FIS", "CRMBAKIMID", "CRM_BAKIM_FIS", "1=1"},
      {"CRM_SERVIS_FIS", "CRMSERVISID", "CRM_BAKIM_SERVIS", "1=1"},
      {"CRM_SERVIS_ISTEK", "FISID", "CRM_SERVIS_FIS", "1=1"},
      {"CRM_SERVIS_ISTEK", "HIZMETID", "CRM_BAKIM_HIZMET", "1=1"},
      {"POSKASA", "AYARID", "POSAYAR", "1=1"},
      {"POSKREDI", "HESID", "BANKA_HESAP", "HESTIP <> 0"},
      {"POSKREDI", "HESID", "CARI", "HESTIP = 0"},
      {"ISLDEFTER", "KARTID", "ISLDEF_HIZMAS", "1=1"},
      {"MUH_BEYANNAME_TANIMI", "KARTID", "MUH_HESAP", "DEFTERTURU = 0"},
      {"MUH_BEYANNAME_TANIMI", "KARTID", "ISLDEF_HIZMAS", "DEFTERTURU = 1"},
      {"KUR_BAGLANTI2", "KURBAG1ID", "KUR_BAGLANTI1", "1=1"},
      {"KURGIRIS", "DOVIZID", "DOVIZ", "1=1"},
      {"DEPO", "SUBEID", "SUBE", "1=1"},
  };
  // Counts child rows that pass where, hold something other than -1, and have no parent with that
  // ID. For {"STK_FIS_HAR", "KARTID", "SBT_KIYMET", "KARTTIPI = 'A'"} this gives: SELECT COUNT(*)
  // FROM STK_FIS_HAR C WHERE (KARTTIPI = 'A') AND C.KARTID <> -1 AND NOT EXISTS (SELECT 1 FROM
  // SBT_KIYMET P WHERE P.ID = C.KARTID). The parentheses keep an OR inside where from binding to
  // the rest. Only -1 is exempt; a 0 is checked unless where excludes it, as with SBTFISID.
  for (const Ref& r : refs) {
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + r.table + " C WHERE (" +
                            r.where + ") AND C." + r.column +
                            " <> -1 AND NOT EXISTS (SELECT 1 FROM " + r.parent +
                            " P WHERE P.ID = C." + r.column + ")";
    // EXPECT rather than ASSERT, so every link is checked and each failure names its own table,
    // column and parent.
    EXPECT_EQ(Count(tr, sql), 0) << r.table << "." << r.column << " -> " << r.parent;
  }
  // Department numbers, not IDs, are what stock cards keep.
  EXPECT_EQ(Count(tr,
                  "SELECT COUNT(*) FROM STOK S WHERE S.DEPARTMANID <> -1 AND NOT EXISTS "
                  "(SELECT 1 FROM DEPARTMAN D WHERE D.NOSU = S.DEPARTMANID)"),
            0);
}

// The monthly totals and risks are what the movements add up to.
void CheckTotals(db::Transaction& tr) {
  // Two queries per monthly table that must return the same rows, with the same columns in the
  // same order.
  struct Case {
    const char* name;
    const char* movements;  // per key and month, summed from the movements
    const char* totals;     // the same from the monthly table
  };
  // Each movement query groups by the table's key plus the year and month of its date, and splits
  // debit and credit by ISLEMTIPI 0 and 1. The totals side drops the running rows (YIL 0, AY 0),
  // which are checked further down. For BANKA_AYLIK, rows with both cash columns at zero are
  // dropped. For MUH_AYLIK, only accounts that no other account names as MUHHES_OWNERID are kept.
  // For STK_AYLIK, quantity is taken in the first unit, so 3 units at BIRIM1KATSAYI 12 count as
  // 36. Invoice lines of BOLUMID 12700 with FISTIP 50 or 51 add no quantity but do add their
  // KDVMATRAHI. Only lines with IPTAL 0 and USETRG 1 count, and depot -2 and all-zero rows are
  // left out of the totals.
  const Case cases[] = {
      {"CARI_AYLIK",
       "SELECT CARIID, DOVIZID, SUBEID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM "
       "ISLEMTARIHI), "
       "SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)), "
       "SUM(IIF(ISLEMTIPI = 0, YEREL_TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, YEREL_TUTAR, 0)) "
       "FROM CARI_HAREKET GROUP BY 1, 2, 3, 4, 5",
       "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
       "ALACAK_TUTAR_YEREL FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0"},
      {"KASA_AYLIK",
       "SELECT KASAID, DOVIZID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM ISLEMTARIHI), "
       "SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)), "
       "SUM(IIF(ISLEMTIPI = 0, YEREL_TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, YEREL_TUTAR, 0)) "
       "FROM KASA_HAREKET GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, DOVIZID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR, BORC_TUTAR_YEREL, "
       "ALACAK_TUTAR_YEREL FROM KASA_AYLIK WHERE YIL > 0 AND AY > 0"},
      {"BANKA_AYLIK",
       "SELECT HESAPID, DOVIZID, SUBEID, EXTRACT(YEAR FROM ISLEMTARIHI), EXTRACT(MONTH FROM "
       "ISLEMTARIHI), "
       "SUM(IIF(ISLEMTIPI = 0, TUTAR, 0)), SUM(IIF(ISLEMTIPI = 1, TUTAR, 0)) "
       "FROM BANKA_HAREKET GROUP BY 1, 2, 3, 4, 5",
       "SELECT KARTID, DOVIZID, SUBEID, YIL, AY, AKTIF_NAKIT_BORC, AKTIF_NAKIT_ALACAK "
       "FROM BANKA_AYLIK WHERE YIL > 0 AND AY > 0 AND "
       "(AKTIF_NAKIT_BORC <> 0 OR AKTIF_NAKIT_ALACAK <> 0)"},
      {"MUH_AYLIK (accounts that take postings)",
       "SELECT HESID, SUBEID, EXTRACT(YEAR FROM FISTAR), EXTRACT(MONTH FROM FISTAR), SUM(BORC), "
       "SUM(ALACAK) FROM MUH_HAREKET GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, SUBEID, YIL, AY, BORC_TUTAR, ALACAK_TUTAR FROM MUH_AYLIK T WHERE YIL > 0 "
       "AND AY > 0 AND NOT EXISTS (SELECT 1 FROM MUH_HESAP H WHERE H.MUHHES_OWNERID = T.KARTID)"},
      {"STK_AYLIK",
       "SELECT KARTID, DEPOID, EXTRACT(YEAR FROM FISTAR), EXTRACT(MONTH FROM FISTAR), "
       "SUM(IIF(ISLEMTIPI = 0, Q, 0)), SUM(IIF(ISLEMTIPI = 1, Q, 0)), SUM(KDVMATRAHI * "
       "IIF(ISLEMTIPI = 0, 1, 0)), SUM(KDVMATRAHI * IIF(ISLEMTIPI = 1, 1, 0)) FROM (SELECT H.*, "
       "IIF(BOLUMID = 12700 AND FISTIP IN (50, 51), 0, CAST(MIKTAR * BIRIM1KATSAYI AS "
       "NUMERIC(15,4))) Q FROM STK_FIS_HAR H "
       "WHERE IPTAL = 0 AND USETRG = 1) GROUP BY 1, 2, 3, 4",
       "SELECT KARTID, DEPOID, YIL, AY, GIREN_MIKTAR, CIKAN_MIKTAR, GIREN_TUTAR, CIKAN_TUTAR "
       "FROM STK_AYLIK WHERE YIL > 0 AND AY > 0 AND DEPOID <> -2 AND "
       "(GIREN_MIKTAR <> 0 OR CIKAN_MIKTAR <> 0 OR GIREN_TUTAR <> 0 OR CIKAN_TUTAR <> 0)"},
  };
  // The emptiness check keeps the comparison from passing when both sides are empty. Equality of
  // the multisets then demands the same rows with the same counts.
  for (const Case& c : cases) {
    const auto moves = QueryRows(tr, c.movements);
    const auto totals = QueryRows(tr, c.totals);
    EXPECT_FALSE(moves.empty()) << c.name;
    EXPECT_TRUE(moves == totals) << c.name << Difference(moves, totals);
  }
  // The running rows (YIL 0, AY 0) hold the sum of the months.
  const char* running[][2] = {{"CARI_AYLIK", "KARTID, DOVIZID, SUBEID"},
                              {"KASA_AYLIK", "KARTID, DOVIZID"},
                              {"BANKA_AYLIK", "KARTID, DOVIZID, SUBEID"},
                              {"MUH_AYLIK", "KARTID, SUBEID"},
                              {"STK_AYLIK", "KARTID, DEPOID"}};
  // For each table, only one value column is compared between the month rows and the running rows:
  // MEVCUT for stock, AKTIF_NAKIT_BORC for bank, BORC_TUTAR otherwise. For CARI_AYLIK the month
  // side reads: SELECT KARTID, DOVIZID, SUBEID, SUM(BORC_TUTAR) FROM CARI_AYLIK WHERE YIL > 0 AND
  // AY > 0 GROUP BY KARTID, DOVIZID, SUBEID HAVING SUM(BORC_TUTAR) <> 0. The HAVING drops keys
  // that sum to zero on either side, so a key whose months net to zero needs no running row. For
  // STK_AYLIK, depot -2 rows take part under their own DEPOID.
  for (const auto& [table, key] : running) {
    const std::string value = std::string(table) == "STK_AYLIK"     ? "MEVCUT"
                              : std::string(table) == "BANKA_AYLIK" ? "AKTIF_NAKIT_BORC"
                                                                    : "BORC_TUTAR";
    const std::string byKey = std::string("SELECT ") + key + ", SUM(" + value + ") FROM " + table;
    const std::string nonZero = " HAVING SUM(" + value + ") <> 0";
    EXPECT_TRUE(QueryRows(tr, byKey + " WHERE YIL > 0 AND AY > 0 GROUP BY " + key + nonZero) ==
                QueryRows(tr, byKey + " WHERE YIL = 0 AND AY = 0 GROUP BY " + key + nonZero))
        << table;
  }
  // Depot -2 holds the sum over the depots.
  EXPECT_TRUE(QueryRows(tr,
                        "SELECT KARTID, YIL, AY, SUM(MEVCUT) FROM STK_AYLIK WHERE DEPOID <> -2 "
                        "GROUP BY 1, 2, 3") ==
              QueryRows(tr,
                        "SELECT KARTID, YIL, AY, SUM(MEVCUT) FROM STK_AYLIK WHERE DEPOID = -2 "
                        "GROUP BY 1, 2, 3"));
  // The waybill risk of each account is what its waybills without an invoice add up to.
  EXPECT_TRUE(
      QueryRows(tr,
                "SELECT CARIID, SUM(IIF(ISLEMTIPI = 0, -1, 1) * (KDVMATRAHI + KDVTUTARI)) "
                "FROM STK_FIS_HAR WHERE FATFISID = -1 AND CARIID > -1 AND BOLUMID = 12600 "
                "GROUP BY 1") ==
      QueryRows(tr, "SELECT CARIID, IRSALIYE_RISK FROM CARI_RISK WHERE IRSALIYE_RISK <> 0"));
}

// Paid and remaining amounts of the open items agree with their matchings.
void CheckOpenItems(db::Transaction& tr) {
  // Paid and remaining amounts of an item are what its matchings closed.
  EXPECT_EQ(Count(tr,
                  "SELECT COUNT(*) FROM ODEMETAHSILAT I WHERE I.BA <> 2 AND ("
                  "I.ODENENTUTAR <> COALESCE((SELECT SUM(M.TUTAR) FROM ODEMETAHSILAT M "
                  "WHERE M.BA = 2 AND (M.OWNERID = I.ID OR M.SUBOWNERID = I.ID)), 0) "
                  "OR I.KALANTUTAR <> I.TUTAR - I.ODENENTUTAR OR I.KALANTUTAR < 0)"),
            0);
  // A matching pairs a debit item with a credit item of the same account and currency.
  EXPECT_EQ(Count(tr,
                  "SELECT COUNT(*) FROM ODEMETAHSILAT M JOIN ODEMETAHSILAT D ON D.ID = "
                  "M.OWNERID JOIN ODEMETAHSILAT C ON C.ID = M.SUBOWNERID WHERE M.BA = 2 AND "
                  "(D.BA <> 0 OR C.BA <> 1 OR D.CARIID <> C.CARIID OR D.DOVIZID <> C.DOVIZID "
                  "OR M.CARIID <> D.CARIID)"),
            0);
  // Every movement has its items, and they add up to its amount.
  EXPECT_EQ(Count(tr,
                  "SELECT COUNT(*) FROM CARI_HAREKET H WHERE H.TUTAR <> (SELECT SUM(I.TUTAR) "
                  "FROM ODEMETAHSILAT I WHERE I.BA <> 2 AND I.OWN_BOLUMID <> 13050 AND "
                  "I.FISHARID = H.ID) AND H.OWN_BOLUMID <> 13050"),
            0);
  // At least one item fully closed and one partly paid must exist, so the amount rules above are
  // not met only by items no matching has touched.
  EXPECT_GT(Count(tr, "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE BA <> 2 AND KALANTUTAR = 0"), 0);
  // A partly paid item has both a positive paid amount and a positive remainder.
  EXPECT_GT(Count(tr,
                  "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE BA <> 2 AND ODENENTUTAR > 0 AND "
                  "KALANTUTAR > 0"),
            0);
}

// All three groups share one transaction on the source. Each SCOPED_TRACE labels failures with its
// group, and since the checks use EXPECT, a failing group does not stop the later ones.
TEST_F(Demo, SourceIsInternallyConsistent) {
  {
    SCOPED_TRACE("references");
    CheckReferences(*tr_);
  }
  {
    SCOPED_TRACE("monthly totals and risks");
    CheckTotals(*tr_);
  }
  {
    SCOPED_TRACE("open items");
    CheckOpenItems(*tr_);
  }
}

// Checks that the source has rows in every table and shows each case a transfer has to handle. It
// then checks the second and target companies for the traits they are built to differ in, and that
// the target shares card codes with the source.
TEST_F(Demo, HoldsEveryFamilyAndTheCasesATransferMustMeet) {
  // Every table of the schema has rows; tables a transfer writes itself (none so far) would be
  // left out here.
  const std::set<std::string> writtenByARun = {};
  // TableRowCounts yields a table name and row count for each table of the attached company; each
  // one not skipped must have at least one row.
  for (const auto& [table, n] : TableRowCounts(att_)) {
    if (writtenByARun.count(table)) continue;
    EXPECT_GT(n, 0) << table << " is empty in the demo source";
  }

  // A named case and a query whose result must be positive for the case to be present.
  struct Case {
    const char* what;
    const char* sql;  // counts rows of the source that show the case
  };
  // Several queries need more than one kind of row, written as COUNT(DISTINCT x) - k, which is
  // positive only with k + 1 distinct values. "Current-account movements in three currencies"
  // gives 3 - 2 = 1 with three currencies, but 0 and a failure with two. "Papers in every
  // position" lists eight positions and subtracts 7, so all eight must occur. The January case
  // multiplies three counts, so any empty table gives 0. The passive-cards case takes the MIN of
  // six counts, so each family needs a passive card. Date literals fix the transfer date and the
  // windows before it.
  const Case cases[] = {
      {"a stock card below zero in one depot",
       "SELECT COUNT(*) FROM STK_AYLIK WHERE YIL = 0 AND AY = 0 AND DEPOID > 0 AND MEVCUT < 0"},
      {"serial numbers in stock and sold",
       "SELECT COUNT(DISTINCT DURUM) FROM STK_SERI WHERE DURUM IN (0, 1)"},
      {"colour-size variants", "SELECT COUNT(*) FROM STOK WHERE TIP = 7 AND OWNER_STOK_ID > 0"},
      {"a dollar balance that is a debit while its local balance is a credit",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0 AND YIL < "
       "2026 "
       "GROUP BY KARTID, DOVIZID HAVING SUM(BORC_TUTAR - ALACAK_TUTAR) > 0 AND "
       "SUM(BORC_TUTAR_YEREL - ALACAK_TUTAR_YEREL) < 0)"},
      {"a current account with balances in two branches",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0 AND YIL < "
       "2026 GROUP BY KARTID, DOVIZID HAVING COUNT(DISTINCT SUBEID) > 1)"},
      {"a current account with balances in two currencies",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0 AND YIL < "
       "2026 GROUP BY KARTID HAVING COUNT(DISTINCT DOVIZID) > 1)"},
      {"payments exceeding what was invoiced",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM CARI_AYLIK WHERE YIL > 0 AND AY > 0 AND YIL < "
       "2026 GROUP BY KARTID, DOVIZID HAVING SUM(BORC_TUTAR - ALACAK_TUTAR) < 0)"},
      {"invoices paid in part",
       "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE OWN_BOLUMID = 12700 AND BA = 0 AND ODENENTUTAR "
       "> 0 AND KALANTUTAR > 0"},
      {"passive accounts with a balance",
       "SELECT COUNT(*) FROM (SELECT A.KARTID FROM CARI_AYLIK A JOIN CARI C ON C.ID = A.KARTID "
       "WHERE C.DURUM = 0 AND A.YIL > 0 AND A.AY > 0 AND A.YIL < 2026 GROUP BY A.KARTID, "
       "A.DOVIZID HAVING SUM(A.BORC_TUTAR - A.ALACAK_TUTAR) <> 0)"},
      {"an active cash box per currency",
       "SELECT COUNT(DISTINCT DOVIZID) - 2 FROM KASA WHERE DURUM = 1"},
      {"a bank account with cash balances in two branches",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM BANKA_AYLIK WHERE YIL > 0 AND AY > 0 AND YIL < "
       "2026 AND AKTIF_NAKIT_BORC + AKTIF_NAKIT_ALACAK <> 0 GROUP BY KARTID, DOVIZID HAVING "
       "COUNT(DISTINCT SUBEID) > 1)"},
      {"card collections moved to the bank before the transfer date",
       "SELECT COUNT(*) FROM CARI_FIS C WHERE C.BOLUMID = 13160 AND C.FISTIP IN (18, 21) AND "
       "(SELECT FISTAR FROM CARI_FIS T WHERE T.ID = C.POSAKTARFISID) < '2026-01-01'"},
      {"current-account movements in three currencies",
       "SELECT COUNT(DISTINCT DOVIZID) - 2 FROM CARI_HAREKET"},
      {"opening vouchers of several branches",
       "SELECT COUNT(DISTINCT SUBEID) - 1 FROM CARI_FIS WHERE BOLUMID = 13100 AND FISTIP = 10"},
      {"instalments", "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE TAKSITNO > 1"},
      {"instalments paid by a customer bond",
       "SELECT COUNT(*) FROM ODEMETAHSILAT O JOIN CSKART C ON C.ID = O.TAKSITCSKARTID "
       "WHERE C.TIP = '1' AND O.BA = 0"},
      {"card collections waiting at the POS at year end",
       "SELECT COUNT(*) FROM CARI_FIS C WHERE C.BOLUMID = 13160 AND C.FISTIP IN (18, 21) AND "
       "C.FISTAR < '2026-01-01' AND (C.POSAKTARFISID = -1 OR (SELECT FISTAR FROM CARI_FIS T "
       "WHERE T.ID = C.POSAKTARFISID) >= '2026-01-01')"},
      {"waybills invoiced after year end",
       "SELECT COUNT(*) FROM STK_FIS W JOIN FATURA F ON F.ID = W.FATFISID WHERE W.BOLUMID = "
       "12600 AND W.FISTAR < '2026-01-01' AND F.FISTAR >= '2026-01-01'"},
      {"waybills not invoiced",
       "SELECT COUNT(*) FROM STK_FIS WHERE BOLUMID = 12600 AND FATFISID = -1"},
      {"value-only invoice lines",
       "SELECT COUNT(*) FROM STK_FIS_HAR WHERE BOLUMID = 12700 AND FISTIP = 50"},
      {"customer returns", "SELECT COUNT(*) FROM STK_FIS_HAR WHERE FISTIP IN (21, 31)"},
      {"a stock card held in several depots at year end",
       "SELECT COUNT(*) FROM (SELECT KARTID FROM (SELECT KARTID, DEPOID, SUM(IIF(ISLEMTIPI = 0, "
       "1, -1) * MIKTAR * BIRIM1KATSAYI) Q FROM STK_FIS_HAR WHERE FISTAR < '2026-01-01' AND "
       "IPTAL = 0 AND USETRG = 1 AND KARTTIPI = 'S' GROUP BY KARTID, DEPOID) WHERE Q > 0 GROUP BY "
       "KARTID HAVING COUNT(*) > 1)"},
      {"serial numbers in stock at year end and sold in January",
       "SELECT COUNT(*) FROM STK_SERIHAR SH JOIN STK_FIS_HAR H ON H.ID = SH.FISHARID WHERE "
       "SH.DURUM = 1 AND H.FISTAR >= '2026-01-01' AND NOT EXISTS (SELECT 1 FROM STK_SERIHAR S2 "
       "JOIN STK_FIS_HAR H2 ON H2.ID = S2.FISHARID WHERE S2.SERIID = SH.SERIID AND S2.DURUM = 1 "
       "AND H2.FISTAR < '2026-01-01') AND EXISTS (SELECT 1 FROM STK_SERIHAR S3 JOIN STK_FIS_HAR "
       "H3 ON H3.ID = S3.FISHARID WHERE S3.SERIID = SH.SERIID AND H3.FISTAR < '2026-01-01')"},
      {"stock lines in a second unit",
       "SELECT COUNT(*) FROM STK_FIS_HAR WHERE KARTTIPI = 'S' AND BIRIM1KATSAYI > 1"},
      {"VAT-inclusive prices and discounts",
       "SELECT COUNT(*) FROM STK_FIS_HAR WHERE KDVDAHIL = 1 AND ISKONTO1TUTAR > 0"},
      {"freight lines on purchase invoices",
       "SELECT COUNT(*) FROM STK_FIS_HAR WHERE BOLUMID = 12700 AND KARTTIPI = 'H'"},
      {"open orders and delivered ones", "SELECT COUNT(DISTINCT TESLIMEDILDI) - 1 FROM SIP_HAR"},
      {"depot transfers", "SELECT COUNT(*) FROM STK_FIS WHERE BOLUMID = 11002 AND TIP = 70"},
      {"planned production", "SELECT COUNT(*) FROM URTFIS WHERE STATUS IN (0, 3)"},
      {"orders still open at the transfer date, of its last 100 days",
       "SELECT COUNT(*) FROM SIPARIS S WHERE S.FISTAR < '2026-01-01' AND S.FISTAR >= "
       "'2025-09-23' AND EXISTS (SELECT 1 FROM SIP_HAR H WHERE H.FISID = S.ID AND "
       "H.TESLIMEDILDI = 0)"},
      {"planned production of the last 100 days before the transfer date",
       "SELECT COUNT(*) FROM URTFIS WHERE STATUS IN (0, 3) AND FISTAR < '2026-01-01' AND FISTAR "
       ">= '2025-09-23'"},
      {"papers in every position",
       "SELECT COUNT(DISTINCT POZISYON) - 7 FROM CSKART WHERE POZISYON IN (10, 20, 30, 40, 50, 70, "
       "90, 110)"},
      {"papers overdue more than 1000 days",
       "SELECT COUNT(*) FROM CSKART WHERE POZISYON = 10 AND VADETARIHI < DATEADD(-1000 DAY TO "
       "DATE '2026-01-01')"},
      {"papers carried by last year's transfer", "SELECT COUNT(*) FROM CSKART WHERE DEVIR = 1"},
      {"papers in the portfolio due 999 and 1001 days before the transfer date",
       "SELECT COUNT(DISTINCT VADETARIHI) - 1 FROM CSKART WHERE POZISYON = 10 AND VADETARIHI IN "
       "(DATEADD(-999 DAY TO DATE '2026-01-01'), DATEADD(-1001 DAY TO DATE '2026-01-01'))"},
      {"endorsed cheques due 99 and 101 days before the transfer date",
       "SELECT COUNT(DISTINCT VADETARIHI) - 1 FROM CSKART WHERE TIP = '0' AND POZISYON = 40 AND "
       "VADETARIHI IN (DATEADD(-99 DAY TO DATE '2026-01-01'), DATEADD(-101 DAY TO DATE "
       "'2026-01-01'))"},
      {"papers collected by hand and through clearing",
       "SELECT COUNT(DISTINCT POZISYON) - 1 FROM CSKART WHERE POZISYON IN (120, 130)"},
      {"bonds partly collected, one with something left and one in full",
       "SELECT COUNT(DISTINCT IIF(TUTAR_KALAN = 0, 0, 1)) - 1 FROM CSKART WHERE TIP = '1' AND "
       "EXISTS (SELECT 1 FROM CSB_HAREKET H WHERE H.CSKARTID = CSKART.ID AND H.POZISYON = 110)"},
      {"a company cheque returned",
       "SELECT COUNT(*) FROM CSKART WHERE TIP = '2' AND POZISYON = 60"},
      {"a paper that moved on after the transfer date",
       "SELECT COUNT(*) FROM CSKART C WHERE C.POZISYON <> (SELECT FIRST 1 H.POZISYON FROM "
       "CSB_HAREKET H WHERE H.CSKARTID = C.ID AND H.BORDROTARIHI < '2026-01-01' ORDER BY "
       "H.BORDROTARIHI DESC, H.ID DESC)"},
      {"a bond left to pay two instalments of half its amount each",
       "SELECT COUNT(*) FROM CSKART C WHERE C.TIP = '1' AND 2 = (SELECT COUNT(*) FROM "
       "ODEMETAHSILAT I WHERE I.TAKSITCSKARTID = C.ID AND I.BA = 0 AND I.TUTAR - (SELECT "
       "COALESCE(SUM(M.TUTAR), 0) FROM ODEMETAHSILAT M WHERE M.OWNERID = I.ID AND M.TAKSITNO = "
       "-2 AND M.BA = 2) = C.TUTAR / 2)"},
      {"a closing voucher in December",
       "SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 50 AND FISTAR = '2025-12-31'"},
      {"movements in January after the transfer date",
       "SELECT (SELECT COUNT(*) FROM STK_FIS_HAR WHERE FISTAR >= '2026-01-01') * (SELECT COUNT(*) "
       "FROM CARI_HAREKET WHERE ISLEMTARIHI >= '2026-01-01') * (SELECT COUNT(*) FROM MUH_HAREKET "
       "WHERE FISTAR >= '2026-01-01') FROM RDB$DATABASE"},
      {"depreciation posted and still to post",
       "SELECT COUNT(DISTINCT IIF(SBTFISID = 0, 0, 1)) - 1 FROM SBT_KIYMET_AMORTISMAN"},
      {"an asset with depreciation before and after the transfer date, and media",
       "SELECT COUNT(*) FROM SBT_KIYMET K WHERE EXISTS (SELECT 1 FROM SBT_KIYMET_AMORTISMAN A "
       "WHERE A.KARTID = K.ID AND A.AMORTISMAN_TARIHI < '2026-01-01') AND EXISTS (SELECT 1 FROM "
       "SBT_KIYMET_AMORTISMAN A WHERE A.KARTID = K.ID AND A.AMORTISMAN_TARIHI >= '2026-01-01') "
       "AND EXISTS (SELECT 1 FROM MEDIA M WHERE M.BOLUMID = 13500 AND M.KARTID = K.ID)"},
      {"a stock card with media and equivalents",
       "SELECT COUNT(*) FROM STOK S WHERE EXISTS (SELECT 1 FROM MEDIA M WHERE M.BOLUMID = 11000 "
       "AND M.KARTID = S.ID) AND EXISTS (SELECT 1 FROM STK_MUADIL E WHERE S.ID IN (E.MAINSTOKID, "
       "E.SUBSTOKID))"},
      {"passive cards of every family the cards run carries",
       "SELECT MIN(N) FROM (SELECT COUNT(*) N FROM STOK WHERE DURUM = 0 AND KARTTIPI = 'S' UNION "
       "ALL SELECT COUNT(*) FROM STOK WHERE DURUM = 0 AND KARTTIPI = 'H' UNION ALL SELECT COUNT(*) "
       "FROM CARI WHERE DURUM = 0 UNION ALL SELECT COUNT(*) FROM KASA WHERE DURUM = 0 UNION ALL "
       "SELECT COUNT(*) FROM BANKA_HESAP WHERE DURUM = 0 UNION ALL SELECT COUNT(*) FROM SBT_KIYMET "
       "WHERE DURUM = 0)"},
      {"technical-service parts waiting since long",
       "SELECT COUNT(*) FROM TEKSER_FIS_PARCA P JOIN TEKNIK_SERVIS_FIS F ON F.ID = P.FISID WHERE "
       "P.IPTAL = 0 AND P.TESLIM_EDILDI = 0 AND P.TAMIR_BITTI = 0 AND F.FISTARIH < '2025-06-01'"},
      {"maintenance agreements ended before the new period and running on",
       "SELECT COUNT(DISTINCT IIF(SOZLESME_BITTARIH < '2026-01-01', 0, 1)) - 1 FROM CRM_BAKIM_FIS"},
      {"payroll of the year with cumulative rows of the year before",
       "SELECT COUNT(*) FROM PERS_PUANTAJ_AYLIK WHERE AY = -1 AND YIL = 2024"},
      {"personnel who joined during the year with a previous workplace's base",
       "SELECT COUNT(*) FROM PERSONEL P WHERE P.ONCEISYERKMAT > 0 AND EXISTS (SELECT 1 FROM "
       "PERS_PUANTAJ_AYLIK A WHERE A.PERSONELID = P.ID AND A.YIL = 2025 AND A.AY BETWEEN 1 AND "
       "12)"},
  };
  // Each case must count more than zero; the message names the case that is missing.
  for (const Case& c : cases) EXPECT_GT(Count(*tr_, c.sql), 0) << c.what;
  // The source must have no TIP 13 ledger rows at all, the opposite of the second company checked
  // next.
  EXPECT_EQ(Count(*tr_, "SELECT COUNT(*) FROM ISLDEFTER WHERE TIP = 13"), 0)
      << "the source records no period-end inventory: its ledger inventory is worked out";

  // The second company is opened on its own attachment. Its transaction is scoped so it ends
  // before the attachment is closed.
  db::Attachment hidden = db::Attachment::Open(result_->hidden.file, ServerAccount());
  {
    db::Transaction tr(hidden);
    EXPECT_EQ(Count(tr, "SELECT COUNT(*) FROM MUH_FIS WHERE FISTIP = 50"), 0)
        << "the second company keeps no closing voucher";
    EXPECT_GT(Count(tr, "SELECT COUNT(*) FROM ISLDEFTER WHERE TIP = 13"), 0)
        << "the second company records its period-end inventory";
    // TAKSITNO > -1 on non-matching items marks instalment sales here, and the second company must
    // have none.
    EXPECT_EQ(Count(tr, "SELECT COUNT(*) FROM ODEMETAHSILAT WHERE TAKSITNO > -1 AND BA <> 2"), 0)
        << "the second company sells on no instalments";
  }
  hidden.Close();
  // The target is opened after the second company is closed, with the same scoping of its
  // transaction.
  db::Attachment target = db::Attachment::Open(result_->target.file, ServerAccount());
  {
    db::Transaction tr(target);
    EXPECT_EQ(Count(tr, "SELECT COUNT(*) FROM DOVIZ WHERE ADI = 'EURO' AND SEMBOL <> 'EUR'"), 1)
        << "the target knows the euro's name under another symbol";
    EXPECT_EQ(Count(tr, "SELECT COUNT(*) FROM DEPO WHERE ID = 1 AND KOD <> 'D01'"), 1)
        << "the target's depot 1 has a code of its own";
    EXPECT_GT(Count(tr,
                    "SELECT COUNT(*) FROM MUH_HAREKET M JOIN MUH_HESAP H ON H.ID = M.HESID WHERE "
                    "H.KOD = '999.99.001' AND M.HESKODU = H.KOD"),
              0)
        << "the target posts on an account of its own";
    // COUNT(DISTINCT ...) over a 1-or-0 flag per cash box equals 2 only when both boxes with
    // movements and boxes without them exist.
    EXPECT_EQ(Count(tr,
                    "SELECT COUNT(DISTINCT IIF(EXISTS (SELECT 1 FROM KASA_HAREKET H WHERE "
                    "H.KASAID = K.ID), 1, 0)) FROM KASA K"),
              2)
        << "the target has cash boxes with movements and without";
    // Exactly one bank account with movements, not merely at least one.
    EXPECT_EQ(Count(tr,
                    "SELECT COUNT(*) FROM BANKA_HESAP B WHERE EXISTS (SELECT 1 FROM BANKA_HAREKET "
                    "H WHERE H.HESAPID = B.ID)"),
              1)
        << "the target has a bank account already moving";
  }
  target.Close();
  // Cards of the target with the source's codes.
  const char* matched[][2] = {{"STOK", "KOD"},      {"CARI", "KOD"},       {"BANKA_HESAP", "HESNO"},
                              {"KASA", "KOD"},      {"USERS", "USERNAME"}, {"PERSONEL", "KOD"},
                              {"SBT_KIYMET", "KOD"}};
  // For each card table, the key column is read from the source through tr_ and from the target
  // through a fresh attachment. Both go into std::set, which sorts them as set_intersection needs.
  // At least one code must be shared, so the transfer meets cards that already exist in the
  // target.
  for (const auto& [table, key] : matched) {
    std::set<std::string> source, target;
    for (const auto& row : db::QueryAll(*tr_, std::string("SELECT ") + key + " FROM " + table))
      source.insert(row[0].AsString());
    // The target is opened and closed again for each table, with the transaction ending inside the
    // inner block first.
    db::Attachment t = db::Attachment::Open(result_->target.file, ServerAccount());
    {
      db::Transaction tr(t);
      for (const auto& row : db::QueryAll(tr, std::string("SELECT ") + key + " FROM " + table)) {
        target.insert(row[0].AsString());
      }
    }
    t.Close();
    std::vector<std::string> both;
    std::set_intersection(source.begin(), source.end(), target.begin(), target.end(),
                          std::back_inserter(both));
    EXPECT_FALSE(both.empty()) << table;
  }
}

// Checks what the integration database lists for each company, that each stored path and admin
// password decodes back to what was generated, and how the three demo users stand to the transfer
// right.
TEST_F(Demo, PathsAndPasswordsDecodeBack) {
  // The integration database must list exactly the three generated companies; ASSERT stops the
  // test here, since the loop below needs each of them.
  const std::vector<ListedCompany> list = ListCompanies(result_->integration);
  ASSERT_EQ(list.size(), 3u);
  // Each company is found in the list by its code, and its listed path, hidden flag and decoded
  // stored path must match what generation reported.
  for (const DemoCompany* c : {&result_->source, &result_->target, &result_->hidden}) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ListedCompany& l) { return l.code == c->code; });
    ASSERT_NE(it, list.end()) << c->code;
    EXPECT_EQ(it->path, c->file) << c->code;
    EXPECT_EQ(it->hidden, c->hidden) << c->code;
    EXPECT_EQ(DecodeStoredPath(c->storedPath), c->file) << c->code;

    // Each company file is opened in turn to read its version, transfer date and admin password,
    // with the transaction ending before the attachment is closed.
    db::Attachment att = db::Attachment::Open(c->file, ServerAccount());
    {
      db::Transaction tr(att);
      EXPECT_EQ(tr.QueryValue("SELECT VERSIYON FROM GDBINFO").AsString(), "4.0.5") << c->code;
      // DEVIRTARIHI in FIRMA must equal the period start the generator reported for that company.
      EXPECT_EQ(tr.QueryValue("SELECT DEVIRTARIHI FROM FIRMA").AsDate(), c->periodStart) << c->code;
      const std::string stored =
          tr.QueryValue("SELECT PASWORD FROM USERS WHERE USERNAME = ?", {kAdmin.name}).AsString();
      EXPECT_EQ(DecodeStoredPassword(stored), kAdmin.password) << c->code;
    }
    att.Close();
  }
  // One stored path is plain and the other is not, so the DecodeStoredPath calls in the loop run
  // on both forms.
  EXPECT_TRUE(IsPlainStoredPath(result_->source.storedPath));
  EXPECT_FALSE(IsPlainStoredPath(result_->target.storedPath));

  // The three ways a user stands to the transfer right.
  struct User {
    DemoUser user;
    const char* access;  // what ACCESS holds for the right, "" for no line
  };
  // The admin has the right set to 1, the accountant has no line for it, and the sales user has it
  // set to 0. An empty access string means the key must be absent.
  const User users[] = {{kAdmin, "15_0_0S=1"}, {kAccountant, ""}, {kSales, "15_0_0S=0"}};
  for (const User& u : users) {
    const auto row =
        db::QueryAll(*tr_, "SELECT PASWORD, ACCESS FROM USERS WHERE USERNAME = ?", {u.user.name});
    // Each user must exist exactly once in the source before its columns are read.
    ASSERT_EQ(row.size(), 1u) << u.user.name;
    EXPECT_EQ(DecodeStoredPassword(row[0][0].AsString()), u.user.password);
    const std::string access = row[0][1].AsString();
    // A non-empty expectation is searched as a substring of ACCESS. For the empty case, the key
    // 15_0_0S must not appear at all, whatever its value.
    if (*u.access) {
      EXPECT_NE(access.find(u.access), std::string::npos) << u.user.name << ": " << access;
    } else {
      EXPECT_EQ(access.find("15_0_0S"), std::string::npos) << u.user.name << ": " << access;
    }
  }
}

// A checksum of a table's rows; the record dates the triggers stamp are left out.
uint64_t Checksum(db::Transaction& tr, const std::string& table) {
  // Rows are read in ID order so both databases feed the hash in the same sequence. SELECT * also
  // fixes the column order, so the two tables must share their column layout.
  db::Statement st(tr, "SELECT * FROM " + table + " ORDER BY ID");
  db::Cursor c = st.Open();
  // Each byte is XORed into the hash and the hash is then multiplied by a fixed constant. uint64_t
  // arithmetic wraps modulo 2^64, so the overflow on each multiplication is defined.
  uint64_t h = 1469598103934665603ull;
  while (c.Next()) {
    for (size_t i = 0; i < c.Columns().size(); ++i) {
      const std::string& name = c.Columns()[i].name;
      // These two columns are stamped by triggers when rows are written, so they differ between
      // two runs even with the same seed.
      if (name == "KAYIT_TARIHI" || name == "DEGISTIRME_TARIHI") continue;
      // The "|" after each value keeps "1" then "23" apart from "12" then "3".
      for (char ch : c[i].Display() + "|")
        h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
  }
  return h;
}

// A second generation with the same seed 7, in a fresh folder, is compared table by table against
// the suite's source through checksums.
TEST_F(Demo, SameSeedGivesTheSameData) {
  test::TempDir again;
  const DemoResult second = GenerateInto(again, 7);
  // other is closed before again, declared earlier, is destroyed at the end of the test.
  db::Attachment other = db::Attachment::Open(second.source.file, ServerAccount());
  {
    db::Transaction tr(other);
    for (const char* table :
         {"STOK", "CARI", "STK_FIS_HAR", "CARI_HAREKET", "ODEMETAHSILAT", "MUH_HAREKET",
          "CSB_HAREKET", "PERS_PUANTAJ_AYLIK", "STK_AYLIK", "PARAMETRE"}) {
      // Both checksums use the same rules, one run on the suite's source through tr_ and one on
      // the second run's source; a difference names the table.
      EXPECT_EQ(Checksum(*tr_, table), Checksum(tr, table)) << table;
    }
  }
  other.Close();
}

}  // namespace
}  // namespace devir::demo
