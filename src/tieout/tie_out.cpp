// The six sub-ledgers of the tie-out. Every source figure is summed from the movement lines
// before the transfer date, never from the monthly totals nor by the routines that wrote the
// opening entries, so that a fault of either shows. Positions are keyed by codes (card, currency,
// branch, depot), which both kinds of run keep, so one comparison serves both. Ahead of them, the
// traces of a run that did not finish; after them, the target's monthly totals against its own
// movement lines.
#include "tieout/tie_out.h"

#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "balances/current_account_balances.h"
#include "balances/stock_cost.h"
#include "engine/run_recovery.h"
#include "options/option_editing.h"
#include "options/option_tree.h"
#include "post/totals_booking.h"
#include "shell/company_parameters.h"
#include "shell/server_account.h"

namespace devir {
namespace {

constexpr int kScale = 4;

db::Decimal At4(const db::Value& v) {
  if (v.IsNull()) return {0, kScale};
  return v.AsDecimal().Rescaled(kScale);
}
int Sign(const db::Decimal& d) { return d.units > 0 ? 1 : d.units < 0 ? -1 : 0; }
bool Zero(const db::Decimal& d) { return d.units == 0; }

// Reasons an expected exclusion is listed with.
constexpr const char* kPassiveCard = "Pasif kart: bakiyesi aktarılmaz";
constexpr const char* kSignMismatch =
    "Bakiye işaretleri uyumsuz: yerel tutar son kurdan yeniden hesaplanır (uyumsuz bakiye "
    "listesinde)";
constexpr const char* kExchangeDifference =
    "Döviz bakiyesi sıfır: kalan yerel tutar (kur farkı) aktarılmaz";
constexpr const char* kNegativeNotCarried = "Eksi bakiye: 'Eksi Bakiyeler' Aktarılmayacak";
constexpr const char* kNegativeSerial = "Eksi bakiye: seri numarası zorunlu kart (seri modunda)";

// One card's figures in one position (a currency and branch, a depot, ...).
struct Position {
  std::string name;
  std::vector<db::Decimal> values;
};
using Key = std::pair<std::string, std::string>;  // code, detail
using Positions = std::map<Key, Position>;

class LedgerTieOut {
 public:
  // The opening comparison, or with `totals` the monthly totals against the lines.
  LedgerTieOut(TieOutReport& report, Ledger ledger, bool totals = false)
      : report_(report),
        ledger_(ledger),
        summaries_(totals ? report.totals : report.ledgers),
        differences_(totals ? report.totalsDifferences : report.differences) {
    summary_.ledger = ledger;
  }
  ~LedgerTieOut() { summaries_.push_back(summary_); }

  void NotCompared(std::string why) {
    summary_.skipped = true;
    summary_.why = std::move(why);
  }

  void Exclude(const Key& key, const std::string& name, const std::string& measure,
               const db::Decimal& amount, const std::string& reason) {
    report_.exclusions.push_back({ledger_, key.first, name, key.second, measure, amount, reason});
    ++summary_.exclusions;
  }
  // The whole ledger is left out by its option row.
  void SkipAll(const std::string& reason) {
    report_.exclusions.push_back({ledger_, "", "", "", "", {0, kScale}, reason});
    ++summary_.exclusions;
    summary_.skipped = true;
  }

  // Each measure of each position of either side; a position missing on one side counts as 0
  // there. `compare[i]` says whether measure i of a source position is compared (a sign
  // mismatch leaves the local amount out).
  void Compare(const std::vector<std::string>& measures, const Positions& source,
               const Positions& target, const std::map<Key, std::vector<bool>>& notCompared = {}) {
    std::set<Key> keys;
    for (const auto& [k, p] : source) keys.insert(k);
    for (const auto& [k, p] : target) keys.insert(k);
    for (const Key& k : keys) {
      ++summary_.positions;
      const auto s = source.find(k), t = target.find(k);
      const auto skip = notCompared.find(k);
      for (size_t i = 0; i < measures.size(); ++i) {
        if (skip != notCompared.end() && i < skip->second.size() && skip->second[i]) continue;
        const db::Decimal sv = s == source.end() ? db::Decimal{0, kScale} : s->second.values[i];
        const db::Decimal tv = t == target.end() ? db::Decimal{0, kScale} : t->second.values[i];
        if (sv.units == tv.units) continue;
        const std::string& name = s != source.end() ? s->second.name : t->second.name;
        differences_.push_back({ledger_, k.first, name, k.second, measures[i], sv, tv});
        ++summary_.differences;
      }
    }
  }

 private:
  TieOutReport& report_;
  Ledger ledger_;
  std::vector<TieOutLedgerSummary>& summaries_;
  std::vector<TieOutDifference>& differences_;
  TieOutLedgerSummary summary_;
};

// ---- Options --------------------------------------------------------------------------------

class RunOptions {
 public:
  explicit RunOptions(const TieOutSettings& s) : options_(s.options) {}
  bool MovementRun() const { return options_.MovementRun(); }
  // The value of a row of the run's tree by its captions; "" when the tree has no such row.
  std::string Value(std::string_view path) {
    const OptionNode* row = FindRowByPath(options_.ActiveTree(), path);
    return row ? RowValue(*row) : std::string();
  }
  // A cards run's row that decides whether a ledger is carried at all; nullopt when carried.
  std::optional<std::string> NotCarried(std::string_view path, std::string_view word) {
    if (MovementRun()) return std::nullopt;
    const std::string v = Value(path);
    if (v == word) return std::nullopt;
    return "Seçenek '" + std::string(path) + "' = '" + v + "': aktarılmadı";
  }
  int Days(std::string_view path) {
    const OptionNode* row = FindRowByPath(options_.ActiveTree(), path);
    return row ? DayCount(*row) : 0;
  }

 private:
  TransferOptions options_;
};

// ---- General ledger -------------------------------------------------------------------------

// Leaf accounts' balances over the closing year up to the transfer date, without the closing
// voucher (type 50), which the opening voucher mirrors.
constexpr const char* kLedgerSource =
    "SELECT A.KOD, MAX(A.ADI), SUM(H.BORC - H.ALACAK) FROM MUH_HAREKET H JOIN MUH_FIS F ON F.ID = "
    "H.FISID JOIN MUH_HESAP A ON A.ID = H.HESID WHERE F.FISTAR >= ? AND F.FISTAR < ? AND "
    "F.FISTIP <> 50 AND NOT EXISTS (SELECT 1 FROM MUH_HESAP C WHERE C.MUHHES_OWNERID = A.ID) "
    "GROUP BY A.KOD";
constexpr const char* kLedgerTarget =
    "SELECT COALESCE(A.KOD, H.HESKODU), MAX(A.ADI), SUM(H.BORC - H.ALACAK) FROM MUH_HAREKET H "
    "JOIN MUH_FIS F ON F.ID = H.FISID LEFT JOIN MUH_HESAP A ON A.ID = H.HESID WHERE F.FISTIP = 10 "
    "AND H.FISTAR = ? GROUP BY 1";

Positions ReadPositions(db::Transaction& tr, const std::string& sql,
                        const std::vector<db::Value>& params, int details, int values) {
  Positions out;
  for (const auto& row : db::QueryAll(tr, sql, params)) {
    std::string detail;
    for (int d = 0; d < details; ++d) {
      if (d) detail += " / ";
      detail += row[2 + d].IsNull() ? std::string() : row[2 + d].AsString();
    }
    Position p{row[1].IsNull() ? std::string() : row[1].AsString(), {}};
    for (int v = 0; v < values; ++v) p.values.push_back(At4(row[2 + details + v]));
    out[{row[0].AsString(), detail}] = p;
  }
  return out;
}

void GeneralLedger(TieOutReport& r, db::Transaction& source, db::Transaction& target, RunOptions& o,
                   db::Date date) {
  LedgerTieOut t(r, Ledger::kGeneralLedger);
  if (auto reason = o.NotCarried("Muhasebe Hesap Kartları/Açılış Fişi", words::kCreate)) {
    t.SkipAll(*reason);
    return;
  }
  const db::Date closing = date.AddDays(-1);
  const db::Date yearStart{closing.year, 1, 1};
  Positions s = ReadPositions(source, kLedgerSource, {yearStart, date}, 0, 1);
  std::erase_if(s, [](const auto& e) { return Zero(e.second.values[0]); });
  t.Compare({"Bakiye"}, s, ReadPositions(target, kLedgerTarget, {date}, 0, 1));
}

// ---- Current accounts, cash and bank ----------------------------------------------------------

constexpr std::string_view kCompanionSuffix = "-DEVİRDEN";

struct MoneyLedger {
  Ledger ledger;
  const char* movements;
  const char* card;
  const char* codeColumn;
  const char* nameColumn;
  const char* cardColumn;
  bool perBranch;
  int section;
  const char* where;  // which movements count
  const char* optionRow;
};

// Bank movements that are cash: not company cheques, not card collections at the POS.
const MoneyLedger kMoneyLedgers[] = {
    {Ledger::kCurrentAccounts, "CARI_HAREKET", "CARI", "KOD", "ADI", "CARIID", true, 13100, "1=1",
     "Cari Kartları/Cari Bakiyeleri"},
    {Ledger::kCash, "KASA_HAREKET", "KASA", "KOD", "ADI", "KASAID", false, 13130, "1=1",
     "Kasa Kartları/Kasa Bakiyeleri"},
    {Ledger::kBank, "BANKA_HAREKET", "BANKA_HESAP", "HESNO", "BANKAADI", "HESAPID", true, 13160,
     "H.OWN_BOLUMID <> 13050 AND NOT (H.OWN_BOLUMID = 13160 AND H.FISTIPI IN (18, 21, 99))",
     "Banka Kartları/Banka Kartı Bakiyeleri"},
};

std::string MoneySql(const MoneyLedger& m, bool source, bool perBranch) {
  const std::string sign = "IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1)";
  std::string sql = std::string("SELECT K.") + m.codeColumn + ", MAX(K." + m.nameColumn +
                    "), COALESCE(D.SEMBOL, '?'), " + (perBranch ? "COALESCE(S.KOD, '')" : "''") +
                    ", SUM(" + sign + " * H.TUTAR), SUM(" + sign + " * H.YEREL_TUTAR)";
  if (source)
    sql += ", SUM(" + sign +
           " * CAST(BDIV(H.YEREL_TUTAR, H.KUR_RAPOR) AS NUMERIC(15,4))), MIN(K.DURUM)";
  sql += std::string(" FROM ") + m.movements + " H JOIN " + m.card + " K ON K.ID = H." +
         m.cardColumn +
         " LEFT JOIN DOVIZ D ON D.ID = H.DOVIZID LEFT JOIN SUBE S ON S.ID = H.SUBEID WHERE ";
  if (source)
    sql += std::string("H.ISLEMTARIHI < ? AND ") + m.where;
  else
    sql += "H.OWN_BOLUMID = " + std::to_string(m.section) +
           " AND H.FISTIPI = 10 AND H.ISLEMTARIHI = ?";
  return sql + " GROUP BY K." + m.codeColumn + ", 3, 4";
}

void MoneyTieOut(TieOutReport& r, db::Transaction& source, db::Transaction& target, RunOptions& o,
                 db::Date date, const MoneyLedger& m) {
  LedgerTieOut t(r, m.ledger);
  if (auto reason = o.NotCarried(m.optionRow, words::kTransfer)) {
    t.SkipAll(*reason);
    return;
  }
  const std::vector<std::string> measures = {"Tutar", "Yerel Tutar"};
  // Open items stand on their own branches and rates: they add up per account and currency in
  // the transaction currency only.
  const bool openItems = m.ledger == Ledger::kCurrentAccounts &&
                         CarriesOpenItems(source, o.Value("Cari Kartları/Bakiye Aktarım Şekli"));
  const bool perBranch = m.perBranch && !openItems;
  if (openItems)
    t.Exclude({"", ""}, "", measures[1], {0, kScale},
              "Vadeler/taksitler aktarıldı: kendi şube ve kurlarıyla; şube ve yerel tutar "
              "karşılaştırılmadı");
  Positions expected;
  std::map<Key, std::vector<bool>> localLeftOut;
  // Currencies by their symbol, which the currency family matches them by; a bank account whose
  // counterpart keeps another currency hands its balance to a companion "<number>-DEVİRDEN".
  auto keyOf = [&](const std::vector<db::Value>& row) {
    std::string code = row[0].AsString();
    if (m.ledger == Ledger::kBank && code.size() > kCompanionSuffix.size() &&
        code.ends_with(kCompanionSuffix))
      code.resize(code.size() - kCompanionSuffix.size());
    return Key{code, row[2].AsString() + (perBranch ? " / " + row[3].AsString() : std::string())};
  };
  for (const auto& row : db::QueryAll(source, MoneySql(m, true, perBranch), {date})) {
    const Key key = keyOf(row);
    const std::string name = row[1].IsNull() ? std::string() : row[1].AsString();
    const db::Decimal tx = At4(row[4]), loc = At4(row[5]), rep = At4(row[6]);
    if (Zero(tx)) {
      if (!Zero(loc)) t.Exclude(key, name, measures[1], loc, kExchangeDifference);
      continue;
    }
    if (row[7].AsInt() != 1) {
      t.Exclude(key, name, measures[0], tx, kPassiveCard);
      continue;
    }
    if (Sign(tx) != Sign(loc) || Sign(tx) != Sign(rep))
      t.Exclude(key, name, measures[1], loc, kSignMismatch);
    if (openItems || Sign(tx) != Sign(loc) || Sign(tx) != Sign(rep))
      localLeftOut[key] = {false, true};
    expected[key] = {name, {tx, loc}};
  }
  Positions carried;
  for (const auto& row : db::QueryAll(target, MoneySql(m, false, perBranch), {date})) {
    const Key key = keyOf(row);
    if (openItems) localLeftOut[key] = {false, true};
    Position& p = carried[key];
    if (p.values.empty())
      p = {row[1].IsNull() ? std::string() : row[1].AsString(), {{0, kScale}, {0, kScale}}};
    p.values[0].units += At4(row[4]).units;
    p.values[1].units += At4(row[5]).units;
  }
  t.Compare(measures, expected, carried, localLeftOut);
}

// ---- Stock ----------------------------------------------------------------------------------

// Quantity on hand per card and depot at the cut-off, from the lines that count for stock
// (value-only invoice lines carry none; a line without a direction is an input).
constexpr const char* kStockSource =
    "SELECT S.KOD, MAX(S.ADI), D.KOD, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * H.MIKTAR * "
    "H.BIRIM1KATSAYI), MAX(S.SERINOUSETIP), S.ID, D.ID FROM STK_FIS_HAR H JOIN STOK S ON S.ID = "
    "H.KARTID AND S.KARTTIPI = 'S' JOIN DEPO D ON D.ID = H.DEPOID WHERE H.KARTTIPI = 'S' AND "
    "H.FISTAR <= ? AND H.IPTAL = 0 AND H.USETRG = 1 AND NOT (H.BOLUMID = 12700 AND H.FISTIP = 50) "
    "GROUP BY S.KOD, D.KOD, S.ID, D.ID";
constexpr const char* kStockTarget =
    "SELECT S.KOD, MAX(S.ADI), D.KOD, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR), "
    "SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.TUTAR) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = "
    "H.KARTID JOIN DEPO D ON D.ID = H.DEPOID WHERE H.BOLUMID = 11002 AND H.FISTIP = 10 AND "
    "H.FISTAR = ? GROUP BY S.KOD, D.KOD";

void Stock(TieOutReport& r, db::Transaction& source, db::Transaction& target, RunOptions& o,
           db::Date date) {
  LedgerTieOut t(r, Ledger::kStock);
  if (auto reason = o.NotCarried("Stok Kartları/Stok Bakiyeleri", words::kTransfer)) {
    t.SkipAll(*reason);
    return;
  }
  const bool negatives = o.Value("Stok Kartları/Eksi Bakiyeler") == words::kTransfer;
  StockCostOptions cost;
  const std::string method = o.Value("Stok Kartları/Stok Maliyet Yöntemi");
  cost.method = method == words::kAverageOnHand ? kAverageMethod : kFifoMethod;
  cost.perDepot = o.Value("Stok Kartları/Depo Bazında Maliyetlendir") == words::kYes;
  cost.discounts = o.Value("Stok Kartları/İskontolar Stok Maliyetinde") == words::kInCost;
  cost.expenses = o.Value("Stok Kartları/Masraflar Stok Maliyetinde") == words::kInCost;
  cost.extraExpenses = o.Value("Stok Kartları/Ek Masraflar") == words::kInCost;
  cost.keepNonPositive = true;
  // Serial mode as the stock phase decides it: always in a movement run, else the stock
  // parameter "006" (of the target, whose parameters the mandatory cards brought).
  const bool serialMode =
      o.MovementRun() || ParamInt(ReadParameterSection(target, 11000), "006", 0) != 0;
  if (serialMode) cost.perDepot = true;

  const db::Date cutOff = date.AddDays(-1);
  StockCostCalculator calculator(source);
  const std::vector<std::string> measures = {"Miktar", "Değer"};
  Positions expected;
  for (const auto& row : db::QueryAll(source, kStockSource, {cutOff})) {
    const Key key{row[0].AsString(), row[2].AsString()};
    const std::string name = row[1].IsNull() ? std::string() : row[1].AsString();
    const db::Decimal quantity = At4(row[3]);
    if (Zero(quantity)) continue;
    if (Sign(quantity) < 0 && !negatives) {
      t.Exclude(key, name, measures[0], quantity, kNegativeNotCarried);
      continue;
    }
    if (Sign(quantity) < 0 && serialMode && row[4].AsInt() == 2) {
      t.Exclude(key, name, measures[0], quantity, kNegativeSerial);
      continue;
    }
    db::Decimal value{0, kScale};
    if (Sign(quantity) > 0) {
      const StockCostResult c = calculator.Calculate(row[5].AsInt(), row[6].AsInt(), cutOff, cost);
      if (!c.empty()) value = c[0].costLocal.ToDecimal();
    }
    expected[key] = {name, {quantity, value}};
  }
  t.Compare(measures, expected, ReadPositions(target, kStockTarget, {date}, 1, 2));
}

// ---- Cheques and bonds ----------------------------------------------------------------------

namespace position {
constexpr int kPortfolio = 10, kClearing = 20, kCollateral = 30, kEndorsed = 40, kGivenOut = 50,
              kBackToPortfolio = 70, kDishonoured = 90, kPartlyCollected = 110;
}

std::string PositionName(int p) {
  switch (p) {
    case position::kPortfolio:
      return "Portföyde";
    case position::kClearing:
      return "Tahsilde";
    case position::kCollateral:
      return "Teminatta";
    case position::kEndorsed:
      return "Ciro edildi";
    case position::kGivenOut:
      return "Verildi";
    case position::kBackToPortfolio:
      return "İade alındı";
    default:
      return "Pozisyon " + std::to_string(p);
  }
}

const char* PaperKind(const std::string& tip) {
  return tip == "0"   ? "Müşteri Çeki"
         : tip == "1" ? "Müşteri Senedi"
         : tip == "2" ? "Firma Çeki"
                      : "Firma Senedi";
}

// Each paper with its latest position and the one its last move before the date left it in;
// what is left to collect of it now (its card's figure, else its amount less its dated partial
// collections) and what was left at the date (its amount less the partial collections before it).
constexpr const char* kPapersSource =
    "SELECT C.TIP, C.POZISYON, C.VADETARIHI, C.TUTAR, COALESCE(C.TUTAR_KALAN, COALESCE(C.TUTAR, "
    "0) - COALESCE((SELECT SUM(P.TUTAR) FROM CSB_HAREKET P WHERE P.CSKARTID = C.ID AND P.POZISYON "
    "= 110 AND P.BORDROTARIHI IS NOT NULL), 0)), COALESCE(K.KOD, ''), K.ADI, (SELECT FIRST 1 "
    "H.POZISYON FROM CSB_HAREKET H WHERE H.CSKARTID = C.ID AND H.BORDROTARIHI < ? ORDER BY "
    "H.BORDROTARIHI DESC, H.ID DESC), C.PORTFOYNO, COALESCE(C.TUTAR, 0) - COALESCE((SELECT "
    "SUM(P.TUTAR) FROM CSB_HAREKET P WHERE P.CSKARTID = C.ID AND P.POZISYON = 110 AND "
    "P.BORDROTARIHI < ?), 0) FROM CSKART C LEFT JOIN CARI K ON K.ID = C.CARIID";
// The papers restated on the transfer date: the line that says where each stands (the
// endorsement, when there is one, else the first line written for it).
constexpr const char* kPapersTarget =
    "SELECT COALESCE(K.KOD, ''), MAX(K.ADI), C.TIP, H.POZISYON, COUNT(*), SUM(C.TUTAR), "
    "SUM(COALESCE(C.TUTAR_KALAN, C.TUTAR)) FROM "
    "CSB_HAREKET H JOIN CSKART C ON C.ID = H.CSKARTID LEFT JOIN CARI K ON K.ID = C.CARIID WHERE "
    "H.BORDROTARIHI = ? AND H.BORDROID IN (-1, -2) AND H.ID = (SELECT FIRST 1 X.ID FROM "
    "CSB_HAREKET X WHERE X.CSKARTID = H.CSKARTID AND X.BORDROTARIHI = ? AND X.BORDROID IN (-1, "
    "-2) ORDER BY X.BORDROID, X.ID) GROUP BY 1, 3, 4";

struct PaperFamily {
  const char* tip;
  const char* row;          // the family's top row
  const char* days;         // its overdue day count
  const char* endorsedRow;  // customer papers: endorsed papers carried
  const char* endorsedDays;
};
const PaperFamily kPaperFamilies[] = {
    {"0", "Müşteri Çek Kartları", "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı",
     "Müşteri Çek Kartları/Ciro Edilmiş Çek Kartları",
     "Müşteri Çek Kartları/Vadesi Geçmiş Ciro Çeklerinin Gün Sayısı"},
    {"1", "Müşteri Senet Kartları",
     "Müşteri Senet Kartları/Vadesi Geçmiş Eldeki Senetlerin Gün Sayısı",
     "Müşteri Senet Kartları/Ciro Edilmiş Senet Kartları",
     "Müşteri Senet Kartları/Vadesi Geçmiş Ciro Senetlerinin Gün Sayısı"},
    {"2", "Firma Çek Kartları", "Firma Çek Kartları/Vadesi Geçmiş Çeklerin Gün Sayısı", nullptr,
     nullptr},
    {"3", "Firma Senet Kartları", "Firma Senet Kartları/Vadesi Geçmiş Senetlerin Gün Sayısı",
     nullptr, nullptr},
};

void Papers(TieOutReport& r, db::Transaction& source, db::Transaction& target, RunOptions& o,
            db::Date date) {
  LedgerTieOut t(r, Ledger::kPapers);
  // Left to collect: a movement run keeps the collections after the date, so a paper keeps what
  // is left of it now; a cards run restates what was left at the date. A bond is in play by what
  // was left at the date.
  const std::vector<std::string> measures = {"Adet", "Tutar", "Kalan"};
  struct FamilyRule {
    bool carried;
    std::string reason;
    db::Date cutoff, endorsedCutoff;
    bool endorsed;
  };
  std::map<std::string, FamilyRule> rules;
  for (const PaperFamily& f : kPaperFamilies) {
    FamilyRule rule;
    const auto no = o.NotCarried(f.row, words::kTransfer);
    rule.carried = !no;
    rule.reason = no.value_or("");
    rule.cutoff = date.AddDays(-o.Days(f.days));
    rule.endorsed = f.endorsedRow && o.Value(f.endorsedRow) == words::kTransfer;
    rule.endorsedCutoff = f.endorsedDays ? date.AddDays(-o.Days(f.endorsedDays)) : date;
    rules[f.tip] = rule;
  }

  Positions expected;
  for (const auto& row : db::QueryAll(source, kPapersSource, {date, date})) {
    const std::string tip = row[0].AsString();
    const auto rule = rules.find(tip);
    if (rule == rules.end()) continue;
    const bool bond = tip == "1" || tip == "3", customer = tip == "0" || tip == "1";
    const int own = row[1].IsNull() ? 0 : row[1].AsInt();
    const int q = row[7].IsNull() ? 0 : row[7].AsInt();
    const db::Decimal amount = At4(row[3]), left = At4(row[4]), leftAtDate = At4(row[9]);
    using namespace position;
    bool inPlay, endorsedLimit = false;
    if (!customer) {
      inPlay = q == kGivenOut;
    } else {
      inPlay = q == kPortfolio || q == kClearing || q == kCollateral || q == kBackToPortfolio ||
               q == kDishonoured || q == kEndorsed ||
               (bond && q == kPartlyCollected && !Zero(leftAtDate));
      endorsedLimit = bond ? own == kEndorsed : q == kEndorsed;
    }
    if (!inPlay) continue;
    const int written =
        (own == kBackToPortfolio || own == kDishonoured || (bond && q == kPartlyCollected))
            ? kPortfolio
            : q;
    const Key key{row[5].AsString(), std::string(PaperKind(tip)) + " / " + PositionName(written)};
    const std::string name = row[6].IsNull() ? std::string() : row[6].AsString();
    const std::string paper = "No " + row[8].AsString() + ": ";
    if (!rule->second.carried) {
      t.Exclude(key, name, measures[1], amount, paper + rule->second.reason);
      continue;
    }
    if (q == kEndorsed && !rule->second.endorsed) {
      t.Exclude(key, name, measures[1], amount, paper + "Ciro edilmişler aktarılmayacak");
      continue;
    }
    if (!row[2].IsNull()) {
      const db::Date limit = endorsedLimit ? rule->second.endorsedCutoff : rule->second.cutoff;
      if (!(row[2].AsDate() > limit)) {
        t.Exclude(key, name, measures[1], amount,
                  paper + "Vadesi seçenekteki gün sayısından fazla geçmiş (" +
                      row[2].AsDate().ToString() + ")");
        continue;
      }
    }
    Position& p = expected[key];
    p.name = name;
    if (p.values.empty()) p.values = {{0, kScale}, {0, kScale}, {0, kScale}};
    p.values[0].units += 10000;
    p.values[1].units += amount.units;
    p.values[2].units += o.MovementRun() ? left.units : leftAtDate.units;
  }
  Positions carried;
  for (const auto& row : db::QueryAll(target, kPapersTarget, {date, date})) {
    const Key key{row[0].AsString(),
                  std::string(PaperKind(row[2].AsString())) + " / " + PositionName(row[3].AsInt())};
    Position& p = carried[key];
    p.name = row[1].IsNull() ? std::string() : row[1].AsString();
    if (p.values.empty()) p.values = {{0, kScale}, {0, kScale}, {0, kScale}};
    p.values[0].units += static_cast<int64_t>(row[4].AsInt()) * 10000;
    p.values[1].units += At4(row[5]).units;
    p.values[2].units += At4(row[6]).units;
  }
  t.Compare(measures, expected, carried);
}

// ---- Monthly totals against the target's own lines ------------------------------------------

// The period rows of a ledger's monthly totals (YIL and AY above 0; a row with either 0 is a
// running total) against the movement lines with a date, summed as the rebuild books them: per
// card and the keys the totals keep, the balance (debit less credit) or, for stock, the quantity
// on hand per depot (-2, all depots together, left out). Each amount is taken to the places the
// booking takes it to before it is summed.
struct TotalsKey {
  const char* column;  // of the grouped rows
  const char* table;   // where its code is
  const char* code;
};
constexpr TotalsKey kCurrencyKey{"D", "DOVIZ", "SEMBOL"}, kBranchKey{"S", "SUBE", "KOD"},
    kDepotKey{"P", "DEPO", "KOD"};

struct TotalsLedger {
  Ledger ledger;
  const char* table;  // the monthly totals
  const char* card;   // the card table with its code and name columns
  const char* code;
  const char* name;
  std::vector<TotalsKey> keys;
  std::vector<std::string> measures;
  // Grouped rows: the card as K, the keys under their column names, the measures as V1, V2.
  const char* lines;
  const char* totals;
};

const TotalsLedger kTotalsLedgers[] = {
    {Ledger::kGeneralLedger,
     "MUH_AYLIK",
     "MUH_HESAP",
     "KOD",
     "ADI",
     {},
     {"Bakiye"},
     "SELECT H.HESID K, SUM(CAST(COALESCE(H.BORC, 0) AS NUMERIC(15,4)) - "
     "CAST(COALESCE(H.ALACAK, 0) AS NUMERIC(15,4))) V1 "
     "FROM MUH_HAREKET H WHERE H.HESID > -1 AND H.FISTAR IS NOT NULL AND "
     "NOT EXISTS (SELECT 1 FROM MUH_HESAP C WHERE C.MUHHES_OWNERID = H.HESID) GROUP BY 1",
     "SELECT A.KARTID K, SUM(COALESCE(A.BORC_TUTAR, 0) - COALESCE(A.ALACAK_TUTAR, 0)) V1 "
     "FROM MUH_AYLIK A WHERE A.KARTID > -1 AND A.YIL > 0 AND A.AY > 0 AND "
     "NOT EXISTS (SELECT 1 FROM MUH_HESAP C WHERE C.MUHHES_OWNERID = A.KARTID) GROUP BY 1"},
    {Ledger::kCurrentAccounts,
     "CARI_AYLIK",
     "CARI",
     "KOD",
     "ADI",
     {kCurrencyKey, kBranchKey},
     {"Tutar", "Yerel Tutar"},
     "SELECT H.CARIID K, COALESCE(H.DOVIZID, -1) D, COALESCE(H.SUBEID, -1) S, "
     "SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * CAST(COALESCE(H.TUTAR, 0) AS NUMERIC(15,4))) "
     "V1, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * "
     "CAST(COALESCE(H.YEREL_TUTAR, 0) AS NUMERIC(15,4))) V2 "
     "FROM CARI_HAREKET H WHERE H.CARIID IS NOT NULL AND H.ISLEMTARIHI IS NOT NULL "
     "GROUP BY 1, 2, 3",
     "SELECT A.KARTID K, COALESCE(A.DOVIZID, -1) D, COALESCE(A.SUBEID, -1) S, "
     "SUM(COALESCE(A.BORC_TUTAR, 0) - COALESCE(A.ALACAK_TUTAR, 0)) V1, "
     "SUM(COALESCE(A.BORC_TUTAR_YEREL, 0) - COALESCE(A.ALACAK_TUTAR_YEREL, 0)) V2 "
     "FROM CARI_AYLIK A WHERE A.KARTID IS NOT NULL AND A.YIL > 0 AND A.AY > 0 GROUP BY 1, 2, 3"},
    {Ledger::kCash,
     "KASA_AYLIK",
     "KASA",
     "KOD",
     "ADI",
     {kCurrencyKey},
     {"Tutar", "Yerel Tutar"},
     "SELECT H.KASAID K, COALESCE(H.DOVIZID, -1) D, "
     "SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * CAST(COALESCE(H.TUTAR, 0) AS NUMERIC(15,4))) "
     "V1, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * "
     "CAST(COALESCE(H.YEREL_TUTAR, 0) AS NUMERIC(15,4))) V2 "
     "FROM KASA_HAREKET H WHERE H.KASAID IS NOT NULL AND H.ISLEMTARIHI IS NOT NULL "
     "GROUP BY 1, 2",
     "SELECT A.KARTID K, COALESCE(A.DOVIZID, -1) D, "
     "SUM(COALESCE(A.BORC_TUTAR, 0) - COALESCE(A.ALACAK_TUTAR, 0)) V1, "
     "SUM(COALESCE(A.BORC_TUTAR_YEREL, 0) - COALESCE(A.ALACAK_TUTAR_YEREL, 0)) V2 "
     "FROM KASA_AYLIK A WHERE A.KARTID IS NOT NULL AND A.YIL > 0 AND A.AY > 0 GROUP BY 1, 2"},
    // The bank's cash: its company cheques (13050) and the card collections waiting at the POS
    // (13160, types 18, 21 and 99) have totals of their own.
    {Ledger::kBank,
     "BANKA_AYLIK",
     "BANKA_HESAP",
     "HESNO",
     "BANKAADI",
     {kCurrencyKey, kBranchKey},
     {"Tutar", "Yerel Tutar"},
     "SELECT H.HESAPID K, COALESCE(H.DOVIZID, -1) D, COALESCE(H.SUBEID, -1) S, "
     "SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * CAST(COALESCE(H.TUTAR, 0) AS NUMERIC(15,4))) "
     "V1, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * "
     "CAST(COALESCE(H.YEREL_TUTAR, 0) AS NUMERIC(15,4))) V2 "
     "FROM BANKA_HAREKET H WHERE H.HESAPID IS NOT NULL AND H.ISLEMTARIHI IS NOT NULL AND "
     "COALESCE(H.OWN_BOLUMID, -1) <> 13050 AND "
     "NOT (COALESCE(H.OWN_BOLUMID, -1) = 13160 AND COALESCE(H.FISTIPI, -1) IN (18, 21, 99)) "
     "GROUP BY 1, 2, 3",
     "SELECT A.KARTID K, COALESCE(A.DOVIZID, -1) D, COALESCE(A.SUBEID, -1) S, "
     "SUM(COALESCE(A.AKTIF_NAKIT_BORC, 0) - COALESCE(A.AKTIF_NAKIT_ALACAK, 0)) V1, "
     "SUM(COALESCE(A.AKTIF_NAKIT_BORC_YEREL, 0) - COALESCE(A.AKTIF_NAKIT_ALACAK_YEREL, 0)) V2 "
     "FROM BANKA_AYLIK A WHERE A.KARTID IS NOT NULL AND A.YIL > 0 AND A.AY > 0 GROUP BY 1, 2, 3"},
    // Stock lines as the rebuild counts them: not cancelled, no component of a combined product,
    // value-only invoice lines (12700, types 50 and 51) without quantity; the base quantity from
    // quantity and unit factor at the four places quantities are held in.
    {Ledger::kStock,
     "STK_AYLIK",
     "STOK",
     "KOD",
     "ADI",
     {kDepotKey},
     {"Miktar"},
     "SELECT H.KARTID K, COALESCE(H.DEPOID, -1) P, SUM(IIF(COALESCE(H.ISLEMTIPI, 0) = 0, 1, -1) * "
     "IIF(H.BOLUMID = 12700 AND H.FISTIP IN (50, 51), 0, "
     "COALESCE(CAST(H.MIKTAR * H.BIRIM1KATSAYI AS NUMERIC(15,4)), 0))) V1 "
     "FROM STK_FIS_HAR H WHERE H.IPTAL = 0 AND H.USETRG = 1 AND H.KARTID IS NOT NULL AND "
     "H.FISTAR IS NOT NULL AND COALESCE(H.DEPOID, -1) <> -2 GROUP BY 1, 2",
     "SELECT A.KARTID K, COALESCE(A.DEPOID, -1) P, SUM(COALESCE(A.MEVCUT, 0)) V1 "
     "FROM STK_AYLIK A WHERE A.KARTID IS NOT NULL AND A.YIL > 0 AND A.AY > 0 AND "
     "COALESCE(A.DEPOID, -1) <> -2 GROUP BY 1, 2"},
};

// The grouped rows with the card's code and name and each key's code, as ReadPositions reads
// them; a card or key without its row shows its ID after "#", the key -1 (none) as blank.
std::string TotalsPositionsSql(const TotalsLedger& l, const char* grouped) {
  std::string select = std::string("SELECT COALESCE(K.") + l.code + ", '#' || G.K), K." + l.name;
  std::string from =
      std::string(" FROM (") + grouped + ") G LEFT JOIN " + l.card + " K ON K.ID = G.K";
  for (const TotalsKey& k : l.keys) {
    const std::string value = std::string("G.") + k.column, alias = std::string(k.column) + "X";
    select += ", IIF(" + value + " = -1, '', COALESCE(" + alias + "." + k.code + ", '#' || " +
              value + "))";
    from += std::string(" LEFT JOIN ") + k.table + " " + alias + " ON " + alias + ".ID = " + value;
  }
  for (size_t v = 1; v <= l.measures.size(); ++v) select += ", G.V" + std::to_string(v);
  return select + from;
}

void MonthlyTotals(TieOutReport& r, db::Transaction& target) {
  for (const TotalsLedger& l : kTotalsLedgers) {
    LedgerTieOut t(r, l.ledger, true);
    // The lines are summed as the known booking sums them: a company's own booking may differ.
    if (std::string why = BookingDifference(target, l.table); !why.empty()) {
      t.NotCompared(std::move(why));
      continue;
    }
    const int details = static_cast<int>(l.keys.size());
    const int values = static_cast<int>(l.measures.size());
    t.Compare(l.measures,
              ReadPositions(target, TotalsPositionsSql(l, l.lines), {}, details, values),
              ReadPositions(target, TotalsPositionsSql(l, l.totals), {}, details, values));
  }
}

}  // namespace

std::string RunLeftovers(db::Transaction& tr, const std::string& name) {
  const std::string traces = DescribeRunTraces(FindRunTraces(tr));
  if (traces.empty()) return {};
  return "Bir devir yarıda kalmış; " + name + " içinde kalanlar: " + traces +
         ". Rakamları eksik ya da yarım olabilir: 'devir recover' ile düzeltip (bu veri tabanını "
         "reddeden devir komutun tamamını yazar) devri yeniden yapın.";
}

const char* LedgerLabel(Ledger ledger) {
  switch (ledger) {
    case Ledger::kGeneralLedger:
      return "Muhasebe";
    case Ledger::kCurrentAccounts:
      return "Cari";
    case Ledger::kCash:
      return "Kasa";
    case Ledger::kBank:
      return "Banka";
    case Ledger::kStock:
      return "Stok";
    case Ledger::kPapers:
      return "Çek/Senet";
  }
  return "";
}

TieOutReport TieOut(db::Transaction& source, db::Transaction& target,
                    const TieOutSettings& settings) {
  TieOutReport r;
  r.transferDate = settings.transferDate;
  for (const auto& [tr, name] :
       {std::pair{&source, &settings.sourceName}, std::pair{&target, &settings.targetName}})
    if (std::string line = RunLeftovers(*tr, *name); !line.empty())
      r.leftovers.push_back(std::move(line));
  RunOptions o(settings);
  const db::Date d = settings.transferDate;
  GeneralLedger(r, source, target, o, d);
  for (const MoneyLedger& m : kMoneyLedgers) MoneyTieOut(r, source, target, o, d, m);
  Stock(r, source, target, o, d);
  Papers(r, source, target, o, d);
  MonthlyTotals(r, target);
  return r;
}

db::ConnectParams ReaderAccount() {
  db::ConnectParams p = ServerAccount();
  p.noGarbageCollection = true;
  return p;
}

TieOutReport TieOutDatabases(const std::string& sourcePath, const std::string& targetPath,
                             const TieOutSettings& settings) {
  db::Attachment source = db::Attachment::Open(sourcePath, ReaderAccount());
  db::Attachment target = db::Attachment::Open(targetPath, ReaderAccount());
  TieOutSettings named = settings;
  named.sourceName += " (" + sourcePath + ")";
  named.targetName += " (" + targetPath + ")";
  TieOutReport report;
  {
    db::Transaction s(source, db::Transaction::Access::kReadOnlySnapshot);
    db::Transaction t(target, db::Transaction::Access::kReadOnlySnapshot);
    report = TieOut(s, t, named);
  }  // read-only: nothing to commit
  target.Close();
  source.Close();
  return report;
}

}  // namespace devir
