// NULLs an old company database holds where the demo always has a value. Each case sets single
// columns of one row of a copy of the demo's closing company to NULL. Its movement run must carry
// every card as the run of the untouched copy did, to the cent, except what the case's stated
// rule changes; the pre-flight check must list the row before the run, and the run's report must
// name it with its table, ID and card code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "db/database.h"
#include "demo/demo.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"
#include "tieout/preflight.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr db::Date kTransferDate{2026, 1, 1};

// A new company's opening figures: per current account, cash box and bank account and currency
// the signed amount; per stock card and depot the quantity and the value; per credit-card
// collection waiting at the POS the amount per bank account; per cheque or bond in play its
// amount, by kind, number and position; per bond what is left to collect and what was collected.
using Figures = std::map<std::string, db::Decimal>;

constexpr const char* kFigureSql[] = {
    "SELECT 'cari ' || K.KOD || ' ' || COALESCE(H.DOVIZID, '-'), SUM(IIF(H.ISLEMTIPI = 0, 1, -1) "
    "* H.TUTAR) FROM CARI_HAREKET H JOIN CARI K ON K.ID = H.CARIID WHERE H.OWN_BOLUMID = 13100 "
    "AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' GROUP BY 1",
    "SELECT 'kasa ' || K.KOD || ' ' || COALESCE(H.DOVIZID, '-'), SUM(IIF(H.ISLEMTIPI = 0, 1, -1) "
    "* H.TUTAR) FROM KASA_HAREKET H JOIN KASA K ON K.ID = H.KASAID WHERE H.OWN_BOLUMID = 13130 "
    "AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' GROUP BY 1",
    "SELECT 'banka ' || K.HESNO || ' ' || COALESCE(H.DOVIZID, '-'), SUM(IIF(H.ISLEMTIPI = 0, 1, "
    "-1) * H.TUTAR) FROM BANKA_HAREKET H JOIN BANKA_HESAP K ON K.ID = H.HESAPID WHERE "
    "H.OWN_BOLUMID = 13160 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' GROUP BY 1",
    "SELECT 'stok miktar ' || S.KOD || ' ' || H.DEPOID, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * "
    "H.MIKTAR) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID WHERE H.BOLUMID = 11002 AND "
    "H.FISTIP = 10 AND H.FISTAR = '2026-01-01' GROUP BY 1",
    "SELECT 'stok değer ' || S.KOD || ' ' || H.DEPOID, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * "
    "H.TUTAR) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID WHERE H.BOLUMID = 11002 AND "
    "H.FISTIP = 10 AND H.FISTAR = '2026-01-01' GROUP BY 1",
    "SELECT 'pos ' || K.HESNO, SUM(C.TUTAR) FROM CARI_FIS C JOIN BANKA_HESAP K ON K.ID = "
    "C.KARTID WHERE C.OWN_BOLUMID = 11700 AND C.OWN_FISTIP = 99 GROUP BY 1",
    "SELECT 'evrak ' || C.TIP || ' ' || C.PORTFOYNO || ' ' || C.POZISYON, C.TUTAR FROM CSKART C "
    "WHERE C.DEVIR = 1 AND C.DEVIRTARIHI = '2026-01-01'",
    "SELECT 'senet kalan ' || C.TIP || ' ' || C.PORTFOYNO, C.TUTAR_KALAN FROM CSKART C WHERE "
    "C.DEVIR = 1 AND C.DEVIRTARIHI = '2026-01-01' AND C.TIP IN ('1', '3')",
    "SELECT 'senet tahsil ' || C.TIP || ' ' || C.PORTFOYNO, SUM(H.TUTAR) FROM CSB_HAREKET H JOIN "
    "CSKART C ON C.ID = H.CSKARTID WHERE H.POZISYON = 110 AND C.TIP IN ('1', '3') GROUP BY 1",
};

std::vector<std::vector<db::Value>> Query(const std::string& file, const std::string& sql,
                                          const std::vector<db::Value>& params = {}) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  std::vector<std::vector<db::Value>> rows;
  {
    db::Transaction tr(att);
    rows = db::QueryAll(tr, sql, params);
    tr.Commit();
  }
  att.Close();
  return rows;
}

void Execute(const std::string& file, const std::string& sql,
             const std::vector<db::Value>& params) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  {
    db::Transaction tr(att);
    tr.Execute(sql, params);
    tr.Commit();
  }
  att.Close();
}

// Figures of zero are left out: a balance that comes to nothing writes no opening.
Figures ReadFigures(const std::string& file) {
  Figures f;
  for (const char* sql : kFigureSql)
    for (const auto& row : Query(file, sql)) {
      const db::Decimal v = row[1].IsNull() ? db::Decimal{} : row[1].AsDecimal().Rescaled(4);
      if (v.units != 0) f[row[0].AsString()] = v;
    }
  return f;
}

// What a case changes of the untouched run's figures, read from the source before the NULL.
struct Picked {
  int64_t id = -1;
  std::string code;         // the card the row belongs to
  std::string notCompared;  // figures starting with it are left out of the comparison
  std::vector<std::pair<std::string, db::Decimal>> changes;
};

// `pick` returns the row's ID, its card's code, a prefix of figures not compared (or NULL), then
// pairs of a figure and how much the rule changes it.
Picked Pick(const std::string& file, const char* pick) {
  const auto rows = Query(file, pick);
  Picked p;
  if (rows.empty()) return p;
  const auto& r = rows.front();
  p.id = r[0].AsInt64();
  p.code = r[1].AsString();
  p.notCompared = r[2].AsString();
  for (size_t i = 3; i + 1 < r.size(); i += 2)
    p.changes.emplace_back(r[i].AsString(), r[i + 1].AsDecimal().Rescaled(4));
  return p;
}

struct Case {
  const char* name;
  const char* pick;                // on the source, see Pick
  std::vector<const char*> nulls;  // on the source, every "?" the picked row's ID
  const char* kind;                // the check's finding and the report line's kind
  const char* table;               // the table the report line names
  CheckSeverity severity;
  // On the new company with the picked card's code: a count that the rule's applying raises
  // over the untouched run's; none when the figures show the rule.
  const char* rule = nullptr;
};

// Open items: an unpaid debit item dated before the transfer date, of an active account that
// holds at least three open items and none on the credit side (so that no closing moves), whose
// own movement is the one line of its document.
constexpr const char* kOpenItemBase =
    " FROM ODEMETAHSILAT O JOIN CARI C ON C.ID = O.CARIID JOIN CARI_HAREKET H ON H.ID = "
    "O.FISHARID WHERE C.DURUM = 1 AND O.BA = 0 AND O.OWN_BOLUMID <> 13050 AND O.TARIH < "
    "'2026-01-01' AND H.ISLEMTARIHI < '2026-01-01' AND O.ODENENTUTAR = 0 AND O.TUTAR > 0 AND "
    "O.OWN_BOLUMID = H.OWN_BOLUMID AND O.OWN_FISTIP = H.FISTIPI AND O.FISID = H.OWNERID AND "
    "(SELECT COUNT(*) FROM CARI_HAREKET Y WHERE Y.OWNERID = H.OWNERID AND Y.OWN_BOLUMID = "
    "H.OWN_BOLUMID AND Y.FISTIPI = H.FISTIPI) = 1 AND (SELECT COUNT(*) FROM ODEMETAHSILAT X "
    "WHERE X.CARIID = O.CARIID AND X.BA IN (0, 1) AND X.KALANTUTAR > 0) >= 3 AND NOT EXISTS "
    "(SELECT 1 FROM ODEMETAHSILAT X WHERE X.CARIID = O.CARIID AND X.BA = 1 AND X.KALANTUTAR > "
    "0) AND (SELECT SUM(A.BORC_TUTAR - A.ALACAK_TUTAR) FROM CARI_AYLIK A WHERE A.KARTID = "
    "O.CARIID AND A.DOVIZID = O.DOVIZID AND A.YIL = 2025 AND A.AY > 0) <> 0 ORDER BY O.ID";

// A stock input before the transfer date of a card that keeps more than it in the depot.
constexpr const char* kStockInputBase =
    " FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID WHERE S.KARTTIPI = 'S' AND H.KARTTIPI = "
    "'S' AND H.ISLEMTIPI = 0 AND H.IPTAL = 0 AND H.USETRG = 1 AND H.FISTAR < '2026-01-01' AND "
    "H.MIKTAR > 0 AND NOT (H.BOLUMID = 12700 AND H.FISTIP IN (50, 51)) AND (SELECT "
    "SUM(IIF(Y.ISLEMTIPI "
    "= 0, 1, -1) * Y.MIKTAR * Y.BIRIM1KATSAYI) FROM STK_FIS_HAR Y WHERE Y.KARTID = H.KARTID AND "
    "Y.DEPOID = H.DEPOID AND Y.FISTAR < '2026-01-01' AND Y.IPTAL = 0 AND Y.USETRG = 1 AND NOT "
    "(Y.BOLUMID = 12700 AND Y.FISTIP IN (50, 51))) > 2 * H.MIKTAR * H.BIRIM1KATSAYI";

std::string Join(std::initializer_list<const char*> parts) {
  std::string s;
  for (const char* p : parts) s += p;
  return s;
}

const std::string kOpenItemUnchanged = Join({"SELECT FIRST 1 O.ID, C.KOD, NULL", kOpenItemBase});
const std::string kOpenItemGone =
    Join({"SELECT FIRST 1 O.ID, C.KOD, NULL, 'cari ' || C.KOD || ' ' || O.DOVIZID, -O.TUTAR",
          kOpenItemBase});
const std::string kStockInputUnchanged =
    Join({"SELECT FIRST 1 H.ID, S.KOD, NULL", kStockInputBase, " ORDER BY H.ID"});
const std::string kStockInputGone =
    Join({"SELECT FIRST 1 H.ID, S.KOD, 'stok değer ' || S.KOD || ' ' || H.DEPOID, 'stok miktar ' "
          "|| S.KOD || ' ' || H.DEPOID, -H.MIKTAR * H.BIRIM1KATSAYI",
          kStockInputBase, " ORDER BY H.ID"});
// The card's latest input with a discount: the cost it leaves is still on hand.
const std::string kStockDiscount =
    Join({"SELECT FIRST 1 H.ID, S.KOD, NULL", kStockInputBase,
          " AND H.ISKONTO1TUTAR > 0 AND H.ISKONTO2TUTAR = 0 ORDER BY H.FISTAR DESC, H.ID DESC"});

const Case kCases[] = {
    {"an open item without a date takes its document's date",
     kOpenItemUnchanged.c_str(),
     {"UPDATE ODEMETAHSILAT SET TARIH = NULL WHERE ID = ?"},
     "Tarihsiz açık kalem",
     "ODEMETAHSILAT",
     CheckSeverity::kWarning},
    {"an open item without a date or a dated document is due the day before",
     kOpenItemUnchanged.c_str(),
     {"UPDATE ODEMETAHSILAT SET TARIH = NULL WHERE ID = ?",
      "UPDATE CARI_HAREKET SET ISLEMTARIHI = NULL WHERE ID = (SELECT FISHARID FROM ODEMETAHSILAT "
      "WHERE ID = ?)"},
     "Tarihsiz açık kalem",
     "ODEMETAHSILAT",
     CheckSeverity::kWarning,
     "SELECT COUNT(*) FROM CARI_HAREKET H JOIN CARI C ON C.ID = H.CARIID WHERE C.KOD = ? AND "
     "H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' AND H.TARIH = "
     "'2025-12-31'"},
    // The account's first line of an opening voucher many accounts share, and two more of its
    // lines: the other accounts' items take their document's date from their own lines; the
    // account's own may change, its lines are named as left out.
    {"undated lines of one account leave the other accounts of their document alone",
     "SELECT FIRST 1 H.ID, C.KOD, 'cari ' || C.KOD || ' ' FROM CARI_HAREKET H JOIN CARI C ON "
     "C.ID = H.CARIID WHERE C.DURUM = 1 AND H.OWN_BOLUMID = 13100 AND H.FISTIPI = 10 AND "
     "H.ISLEMTARIHI < '2026-01-01' AND H.ID = (SELECT MIN(Y.ID) FROM CARI_HAREKET Y WHERE "
     "Y.OWNERID = H.OWNERID AND Y.OWN_BOLUMID = 13100 AND Y.FISTIPI = 10) AND (SELECT "
     "COUNT(DISTINCT Y.CARIID) FROM CARI_HAREKET Y WHERE Y.OWNERID = H.OWNERID AND "
     "Y.OWN_BOLUMID = 13100 AND Y.FISTIPI = 10) > 1 AND (SELECT COUNT(*) FROM CARI_HAREKET Y "
     "WHERE Y.CARIID = H.CARIID AND Y.ISLEMTARIHI < '2026-01-01') >= 3 ORDER BY H.ID",
     {"UPDATE CARI_HAREKET SET ISLEMTARIHI = NULL WHERE ID IN (SELECT FIRST 3 Y.ID FROM "
      "CARI_HAREKET Y WHERE Y.CARIID = (SELECT CARIID FROM CARI_HAREKET WHERE ID = ?) AND "
      "Y.ISLEMTARIHI < '2026-01-01' ORDER BY IIF(Y.ID = ?, 0, 1), Y.ID)"},
     "Tarihsiz hareket",
     "CARI_HAREKET",
     CheckSeverity::kDataLoss},
    {"an open item without an amount counts 0 and keeps its siblings",
     kOpenItemGone.c_str(),
     {"UPDATE ODEMETAHSILAT SET TUTAR = NULL WHERE ID = ?"},
     "Tutarsız açık kalem",
     "ODEMETAHSILAT",
     CheckSeverity::kWarning},
    {"an open item without a side is left out and named",
     kOpenItemGone.c_str(),
     {"UPDATE ODEMETAHSILAT SET BA = NULL WHERE ID = ?"},
     "Yönsüz açık kalem",
     "ODEMETAHSILAT",
     CheckSeverity::kDataLoss},
    {"a current-account line without an amount is carried from the totals and named",
     "SELECT FIRST 1 H.ID, C.KOD, NULL FROM CARI_HAREKET H JOIN CARI C ON C.ID = H.CARIID WHERE "
     "C.DURUM = 1 AND H.ISLEMTARIHI < '2026-01-01' AND H.FISTIPI <> 10 AND H.TUTAR > 0 ORDER BY "
     "H.ID",
     {"UPDATE CARI_HAREKET SET TUTAR = NULL WHERE ID = ?"},
     "Tutarsız hareket",
     "CARI_HAREKET",
     CheckSeverity::kWarning},
    {"a cash line without an amount is carried from the totals and named",
     "SELECT FIRST 1 H.ID, K.KOD, NULL FROM KASA_HAREKET H JOIN KASA K ON K.ID = H.KASAID WHERE "
     "K.DURUM = 1 AND H.ISLEMTARIHI < '2026-01-01' AND H.FISTIPI <> 10 AND H.TUTAR > 0 ORDER BY "
     "H.ID",
     {"UPDATE KASA_HAREKET SET TUTAR = NULL WHERE ID = ?"},
     "Tutarsız hareket",
     "KASA_HAREKET",
     CheckSeverity::kWarning},
    // The totals without a currency sort first: they used to take the whole box's balance.
    {"a cash month without a currency is carried under -1",
     "SELECT FIRST 1 A.ID, K.KOD, NULL, 'kasa ' || K.KOD || ' ' || A.DOVIZID, A.ALACAK_TUTAR - "
     "A.BORC_TUTAR, 'kasa ' || K.KOD || ' -1', A.BORC_TUTAR - A.ALACAK_TUTAR FROM KASA_AYLIK A "
     "JOIN KASA K ON K.ID = A.KARTID WHERE K.DURUM = 1 AND A.YIL = 2025 AND A.AY > 0 AND "
     "A.BORC_TUTAR <> A.ALACAK_TUTAR ORDER BY A.ID",
     {"UPDATE KASA_AYLIK SET DOVIZID = NULL WHERE ID = ?"},
     "Dövizsiz bakiye",
     "KASA_AYLIK",
     CheckSeverity::kWarning},
    {"a card collection without a transfer voucher waits at the POS",
     "SELECT FIRST 1 C.ID, K.HESNO, NULL FROM CARI_FIS C JOIN BANKA_HESAP K ON K.ID = C.KARTID "
     "WHERE C.BOLUMID = 13160 AND C.FISTIP IN (18, 21) AND C.FISTAR < '2026-01-01' AND "
     "C.POSAKTARFISID = -1 ORDER BY C.ID",
     {"UPDATE CARI_FIS SET POSAKTARFISID = NULL WHERE ID = ?"},
     "Aktarımı boş POS tahsilatı",
     "CARI_FIS",
     CheckSeverity::kWarning},
    {"a stock line without a direction is an input",
     kStockInputUnchanged.c_str(),
     {"UPDATE STK_FIS_HAR SET ISLEMTIPI = NULL WHERE ID = ?"},
     "Yönü boş stok hareketi",
     "STK_FIS_HAR",
     CheckSeverity::kWarning},
    {"an empty discount leaves the line's other discounts",
     kStockDiscount.c_str(),
     {"UPDATE STK_FIS_HAR SET ISKONTO2TUTAR = NULL WHERE ID = ?"},
     "Fiyatı boş stok hareketi",
     "STK_FIS_HAR",
     CheckSeverity::kWarning},
    {"a stock line without a date is left out and named",
     kStockInputGone.c_str(),
     {"UPDATE STK_FIS_HAR SET FISTAR = NULL WHERE ID = ?"},
     "Tarihsiz stok hareketi",
     "STK_FIS_HAR",
     CheckSeverity::kDataLoss},
    {"a paper whose last movement has no position is left out and named",
     "SELECT FIRST 1 H.ID, C.PORTFOYNO, NULL, 'evrak ' || C.TIP || ' ' || C.PORTFOYNO || ' 10', "
     "-C.TUTAR FROM CSKART C JOIN CSB_HAREKET H ON H.ID = (SELECT FIRST 1 X.ID FROM CSB_HAREKET "
     "X WHERE X.CSKARTID = C.ID AND X.BORDROTARIHI < '2026-01-01' ORDER BY X.BORDROTARIHI DESC, "
     "X.ID DESC) WHERE C.TIP = '0' AND H.POZISYON = 10 AND C.POZISYON = 10 AND C.VADETARIHI > "
     "'2026-01-01' ORDER BY C.ID",
     {"UPDATE CSB_HAREKET SET POZISYON = NULL WHERE ID = ?"},
     "Pozisyonsuz çek/senet hareketi",
     "CSB_HAREKET",
     CheckSeverity::kDataLoss},
    // A bond partly collected before the date, something left.
    {"a bond without what is left to collect has it worked out from its collections",
     "SELECT FIRST 1 C.ID, C.PORTFOYNO, NULL FROM CSKART C WHERE C.TIP = '1' AND C.TUTAR_KALAN > "
     "0 AND C.VADETARIHI > '2026-01-01' AND 110 = (SELECT FIRST 1 X.POZISYON FROM CSB_HAREKET X "
     "WHERE X.CSKARTID = C.ID AND X.BORDROTARIHI < '2026-01-01' ORDER BY X.BORDROTARIHI DESC, "
     "X.ID DESC) ORDER BY C.ID",
     {"UPDATE CSKART SET TUTAR_KALAN = NULL WHERE ID = ?"},
     "Kalanı boş senet",
     "CSKART",
     CheckSeverity::kWarning},
};

class OldDataNulls : public DemoSuite {
 protected:
  static void SetUpTestSuite() {
    DemoSuite::SetUpTestSuite();
    pristine_ = dir_->File("pristine.fdb");
    fs::copy_file(demo_->source.file, pristine_);
    baseline_ = Run("NULSUZ");
  }

  // A movement run of the demo's closing company into `code`.
  static DemoRun Run(const std::string& code) {
    TransferRequest r = DemoRequest(demo_->source, kTransferDate, code);
    r.options.SetMovementRun(true);
    return RunDemoTransfer(r, *demo_);
  }
  static std::string NewCompany(const std::string& code) {
    return NewCompanyFile(demo_->source, code);
  }
  // The closing company as the demo made it (a run writes its closings there).
  static void RestoreSource() {
    fs::copy_file(pristine_, demo_->source.file, fs::copy_options::overwrite_existing);
  }
  static CheckReport Check() {
    CheckSettings s;
    s.transferDate = kTransferDate;
    s.options.SetMovementRun(true);
    return CheckDatabases(demo_->source.file, "", s);
  }

  static std::string pristine_;
  static DemoRun baseline_;
};

std::string OldDataNulls::pristine_;
DemoRun OldDataNulls::baseline_;

// Figures as text, so that a difference reads as amounts.
std::map<std::string, std::string> Texts(const Figures& f) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : f) out[k] = v.ToString();
  return out;
}

bool Names(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST_F(OldDataNulls, EachNullIsCarriedByItsRuleOrNamed) {
  ASSERT_EQ(baseline_.result.outcome, RunOutcome::kCompleted) << baseline_.result.message;
  const Figures untouched = ReadFigures(NewCompany("NULSUZ"));
  ASSERT_FALSE(untouched.empty());
  // The demo holds no NULLs: nothing of them in its check or its report.
  const CheckReport demoCheck = Check();
  for (const Case& c : kCases) {
    EXPECT_FALSE(Names(baseline_.result.reportLines, c.kind)) << c.kind;
    for (const CheckFinding& f : demoCheck.findings) EXPECT_NE(f.kind, c.kind);
  }

  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RestoreSource();
    const Picked p = Pick(demo_->source.file, c.pick);
    ASSERT_GE(p.id, 0) << "the demo has no row for the case";
    for (const char* sql : c.nulls) {
      const size_t markers = std::count(sql, sql + std::strlen(sql), '?');
      Execute(demo_->source.file, sql, std::vector<db::Value>(markers, p.id));
    }

    // Before the run: the row is listed with its card and severity.
    const std::string row = std::string(c.table) + " " + std::to_string(p.id);
    const CheckReport check = Check();
    const auto finding =
        std::find_if(check.findings.begin(), check.findings.end(), [&](const CheckFinding& f) {
          return f.kind == c.kind && f.code == p.code && f.detail.rfind(row, 0) == 0;
        });
    if (finding == check.findings.end()) {
      ADD_FAILURE() << "check does not list " << row << "\n" << CheckText(check);
    } else
      EXPECT_EQ(finding->severity, c.severity);

    const std::string code = "NUL" + std::to_string(++n);
    const DemoRun run = Run(code);
    ASSERT_EQ(run.result.outcome, RunOutcome::kCompleted) << run.result.message;
    EXPECT_TRUE(
        Names(run.result.reportLines, std::string(c.kind) + ": " + row + ", kart " + p.code))
        << ::testing::PrintToString(run.result.reportLines);

    Figures expected = untouched, carried = ReadFigures(NewCompany(code));
    for (const auto& [figure, change] : p.changes) {
      db::Decimal& v = expected[figure];
      v = {v.Rescaled(4).units + change.units, 4};
      if (v.units == 0) expected.erase(figure);
    }
    if (!p.notCompared.empty())
      for (Figures* f : {&expected, &carried})
        std::erase_if(*f, [&](const auto& e) { return e.first.rfind(p.notCompared, 0) == 0; });
    EXPECT_EQ(Texts(carried), Texts(expected));

    if (c.rule) {
      const std::string untouchedFile = NewCompany("NULSUZ"), file = NewCompany(code);
      EXPECT_GT(Query(file, c.rule, {p.code})[0][0].AsInt64(),
                Query(untouchedFile, c.rule, {p.code})[0][0].AsInt64());
    }
  }
}

}  // namespace
}  // namespace devir::test
