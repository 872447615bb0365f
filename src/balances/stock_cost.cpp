#include "balances/stock_cost.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace devir {
namespace {

// Step A: whether the card has running totals in the depot, or over all depots (-2).
constexpr const char* kGroupPerDepot =
    "select distinct DEPOID from stk_aylik where KARTID = :KARTID and DEPOID = :DEPOID";
constexpr const char* kGroupAllDepots =
    "select distinct DEPOID from stk_aylik where KARTID = :KARTID and DEPOID = -2";

// Inputs and outputs up to the cut-off in the base unit. Value-only lines carry no quantity
// (their MIKTAR prices the line), as the stock totals count them. Fixed-asset lines (card type
// 'A') number an asset in KARTID, not a stock card: no query of a card reads them. A line without
// a direction (ISLEMTIPI NULL) is an input, as the database's own booking of the totals takes it.
// Every movement query reads the card's lines through the card's index: "FISTAR+0" keeps the
// optimizer from walking the date index over every line of the period instead.
constexpr const char* kOnHand =
    "select"
    " SUM(IIF(COALESCE(ISLEMTIPI, 0) = 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)), 0)) GIREN,"
    " SUM(IIF(COALESCE(ISLEMTIPI, 0) = 0, 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)))) CIKAN"
    " from STK_FIS_HAR"
    " where KARTID = :KARTID and FISTAR+0 <= :FISTAR and IPTAL = 0 and USETRG = 1"
    " and KARTTIPI <> 'A'"
    " and not (BOLUMID = 12700 and FISTIP = 50)";
constexpr const char* kDepotCondition = " and DEPOID = :DEPOID ";

constexpr const char* kLineColumns =
    "SELECT\n"
    "  ID,\n"
    "  BOLUMID,\n"
    "  FISTIP,\n"
    "  FISSAAT,\n"
    "  ISLEMTIPI,\n"
    "  KUR_RAPOR,\n"
    "  MIKTAR,\n"
    "  BIRIM1KATSAYI,\n"
    "  FIYAT,\n"
    // A discount left empty counts 0: it does not wipe out the others of the line.
    "  (COALESCE(ISKONTO1TUTAR, 0) + COALESCE(ISKONTO2TUTAR, 0) + COALESCE(ISKONTO3TUTAR, 0) + "
    "COALESCE(ISKONTO4TUTAR, 0) + COALESCE(ISKONTO5TUTAR, 0) + COALESCE(FISISK1TUTAR, 0) + "
    "COALESCE(FISISK2TUTAR, 0)) ISKONTO,\n"
    "  KDVDAHIL,\n"
    "  KDVORANI\n"
    "FROM\n"
    "  STK_FIS_HAR\n"
    "WHERE\n";
enum Column {
  kId,
  kSection,
  kType,
  kTime,
  kSide,
  kReportRate,
  kQuantity,
  kFactor,
  kPrice,
  kDiscount,
  kVatIncluded,
  kVatRate
};

std::string FifoInputsSql(bool perDepot) {
  std::string sql = kLineColumns;
  if (!perDepot) sql += "(not (BOLUMID = 11002 and FISTIP = 70)) and\n";
  sql +=
      "KARTID = :KARTID and USETRG = 1 and FISTAR+0 <= :FISTAR and IPTAL = 0 and "
      "COALESCE(ISLEMTIPI, 0) = 0";
  sql += " and KARTTIPI <> 'A'";
  if (perDepot) sql += kDepotCondition;
  return sql + "\nORDER BY FISTAR DESC, FISSAAT DESC, ID DESC";
}

std::string AverageLinesSql(bool perDepot) {
  std::string sql = kLineColumns;
  if (!perDepot) sql += "(not ((BOLUMID = 11002) and (FISTIP = 70))) and\n";
  sql += "KARTID = :KARTID and USETRG = 1 and FISTAR+0 <= :FISTAR and IPTAL = 0";
  sql += " and KARTTIPI <> 'A'";
  if (perDepot) sql += kDepotCondition;
  return sql + "\nORDER BY FISTAR, FISSAAT, ID";
}

// The same inputs for every card of several depots at once, read without a sort in the database
// (its sort space would grow with the data): the running totals through the depot's index, the
// movement lines of every depot in one walk in card order through the card's index; each card's
// lines are then split by depot and put in the method's order (date, time, ID) in memory.
constexpr const char* kGroupsOfDepot = "select KARTID from stk_aylik where DEPOID = :DEPOID";
constexpr const char* kOnHandByCard =
    "select KARTID,"
    " SUM(IIF(COALESCE(ISLEMTIPI, 0) = 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)), 0)) GIREN,"
    " SUM(IIF(COALESCE(ISLEMTIPI, 0) = 0, 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)))) CIKAN"
    " from STK_FIS_HAR"
    " where FISTAR+0 <= :FISTAR and IPTAL = 0 and USETRG = 1"
    " and KARTTIPI <> 'A'"
    " and not (BOLUMID = 12700 and FISTIP = 50)";
constexpr const char* kByCard = "\ngroup by KARTID";

// Every depot's lines: a line's depot is in its row, so one walk serves them all.
std::string WalkLinesSql(const StockCostOptions& o) {
  constexpr std::string_view kSelect = "SELECT\n";
  std::string sql = std::string(kSelect) + "  KARTID,\n  FISTAR,\n  DEPOID,\n" +
                    std::string(std::string_view(kLineColumns).substr(kSelect.size()));
  if (!o.perDepot) sql += "(not (BOLUMID = 11002 and FISTIP = 70)) and\n";
  sql += "USETRG = 1 and FISTAR+0 <= :FISTAR and IPTAL = 0";
  if (o.method == kFifoMethod) sql += " and COALESCE(ISLEMTIPI, 0) = 0";
  sql += " and KARTTIPI <> 'A'";
  return sql + "\nORDER BY KARTID, FISTAR";
}
constexpr size_t kWalkLineFirst = 3;  // KARTID, FISTAR and DEPOID come before the line's columns

constexpr const char* kExpenses = "select * from RPR_MASRAF_MALIYET(:FISID, :ISKONTO_DAHIL)";
constexpr const char* kExtraExpenses =
    "select * from RPR_EK_MASRAF_MALIYET(:FISID, :ISKONTO_DAHIL)";

__int128 Pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

db::Decimal DecimalOf(const db::Value& v, int scale) {
  return v.IsNull() ? db::Decimal{0, scale} : v.AsDecimal();
}

// A movement line out of a row whose line columns start at `first`.
void ReadLine(const db::Cursor& c, size_t first, StockMovementLine& l) {
  l.id = c[first + kId].AsInt();
  l.section = c[first + kSection].AsInt();
  l.type = c[first + kType].AsInt();
  l.input = c[first + kSide].AsInt() == 0;
  l.reportRate = DecimalOf(c[first + kReportRate], 6);
  l.quantity = DecimalOf(c[first + kQuantity], 4);
  l.factor = DecimalOf(c[first + kFactor], 4);
  l.price = DecimalOf(c[first + kPrice], 4);
  l.discount = DecimalOf(c[first + kDiscount], 4);
  l.vatIncluded = c[first + kVatIncluded].AsInt() == 1;
  l.vatRate = DecimalOf(c[first + kVatRate], 4);
}

// The expense procedures, called for a line when a method asks.
class ExpenseProcedures {
 public:
  ExpenseProcedures(db::Statement& expenses, db::Statement& extraExpenses, bool discounts)
      : expenses_(expenses), extraExpenses_(extraExpenses), discounts_(discounts) {}
  ExpenseShare Expenses(int lineId) { return Share(expenses_, lineId); }
  ExpenseShare ExtraExpenses(int lineId) { return Share(extraExpenses_, lineId); }

 private:
  // MALIYET and MALIYET_RAPOR of the procedure's first row.
  ExpenseShare Share(db::Statement& procedure, int lineId) {
    procedure.Set("FISID", lineId).Set("ISKONTO_DAHIL", discounts_ ? 1 : 0);
    db::Cursor c = procedure.Open();
    ExpenseShare share;
    if (c.Next()) {
      share.local = Fixed4::FromValue(c["MALIYET"]);
      share.report = Fixed4::FromValue(c["MALIYET_RAPOR"]);
      c.Close();
    }
    return share;
  }

  db::Statement& expenses_;
  db::Statement& extraExpenses_;
  bool discounts_;
};

// The movement lines of one query, read as the methods ask for them; the query is opened at the
// first request, so a method that needs no line reads none.
class QueryLines : public StockLineSource {
 public:
  QueryLines(db::Statement& lines, ExpenseProcedures& procedures)
      : lines_(lines), procedures_(procedures) {}

  bool Next(StockMovementLine& l) override {
    if (!cursor_) cursor_.emplace(lines_.Open());
    if (!cursor_->Next()) return false;
    ReadLine(*cursor_, 0, l);
    return true;
  }
  ExpenseShare Expenses(int lineId) override { return procedures_.Expenses(lineId); }
  ExpenseShare ExtraExpenses(int lineId) override { return procedures_.ExtraExpenses(lineId); }

 private:
  db::Statement& lines_;
  ExpenseProcedures& procedures_;
  std::optional<db::Cursor> cursor_;
};

// One line of the walk in card order, with what orders it for a method.
struct WalkLine {
  int depot;
  db::Date date;
  std::optional<db::Time> time;
  StockMovementLine line;
};

// The walk over every line in card order, handed out card by card: Take(card) gives the card's
// lines (cards asked in ascending order).
class CardWalk {
 public:
  explicit CardWalk(db::Statement& lines) : cursor_(lines.Open()) { more_ = cursor_.Next(); }

  void Take(int card, std::vector<WalkLine>& lines) {
    lines.clear();
    while (more_ && cursor_[0].AsInt(INT_MIN) < card) more_ = cursor_.Next();
    while (more_ && cursor_[0].AsInt(INT_MIN) == card) {
      WalkLine& l = lines.emplace_back();
      l.date = cursor_[1].AsDate();
      l.depot = cursor_[2].AsInt(INT_MIN);  // a line without a depot belongs to none
      if (!cursor_[kWalkLineFirst + kTime].IsNull())
        l.time = cursor_[kWalkLineFirst + kTime].AsTime();
      ReadLine(cursor_, kWalkLineFirst, l.line);
      more_ = cursor_.Next();
    }
  }
  // The rest of the rows are left unread.
  void Finish() {
    if (more_) cursor_.Close();
    more_ = false;
  }

 private:
  db::Cursor cursor_;
  bool more_ = false;
};

// A card's lines of one depot (or of all), in the order the card's own query gives: date, time
// (no time first), ID; all descending for FIFO.
class CardLines : public StockLineSource {
 public:
  CardLines(const std::vector<WalkLine>& lines, std::optional<int> depot,
            ExpenseProcedures& procedures, bool newestFirst)
      : procedures_(procedures) {
    for (const WalkLine& l : lines)
      if (!depot || l.depot == *depot) lines_.push_back(&l);
    std::sort(lines_.begin(), lines_.end(), [newestFirst](const WalkLine* a, const WalkLine* b) {
      const auto key = [](const WalkLine* l) { return std::tie(l->date, l->time, l->line.id); };
      return newestFirst ? key(b) < key(a) : key(a) < key(b);
    });
  }

  bool Next(StockMovementLine& l) override {
    if (next_ >= lines_.size()) return false;
    l = lines_[next_++]->line;
    return true;
  }
  ExpenseShare Expenses(int lineId) override { return procedures_.Expenses(lineId); }
  ExpenseShare ExtraExpenses(int lineId) override { return procedures_.ExtraExpenses(lineId); }

 private:
  ExpenseProcedures& procedures_;
  std::vector<const WalkLine*> lines_;
  size_t next_ = 0;
};

// Step B: a line's base quantity q, unit cost p and reporting unit cost r (expenses apart).
struct LineCost {
  Fixed4 q, p, r;
};

LineCost CostOfLine(const StockMovementLine& l, bool discounts, bool roundQuantityTo5) {
  LineCost c;
  c.q = l.ValueOnly() ? Fixed4::FromInt(1) : LineQuantity(l.quantity, l.factor, roundQuantityTo5);
  c.p = Fixed4::FromDecimal(l.price);
  if (l.vatIncluded) {
    // FIYAT ÷ (1 + KDVORANI ÷ 100), as one exact quotient: FIYAT × 100 ÷ (100 + KDVORANI).
    const __int128 hundred = 100 * Pow10(l.vatRate.scale);
    const __int128 divisor = hundred + l.vatRate.units;
    c.p = divisor > 0 ? Fixed4::FromRatio(__int128{c.p.Units()} * hundred, divisor) : Fixed4();
  }
  if (discounts) c.p -= SafeRatio(c.q, Fixed4::FromDecimal(l.discount));
  c.p = SafeRatio(l.factor, c.p);
  c.r = SafeRatio(l.reportRate, c.p);
  return c;
}

Fixed4 Min(Fixed4 a, Fixed4 b) { return a < b ? a : b; }

struct CostEntry {
  Fixed4 quantity, price, reportPrice;
};

}  // namespace

StockValue FifoStockCost(Fixed4 onHand, StockLineSource& inputs, const StockCostOptions& o) {
  Fixed4 cost, reportCost, remaining = onHand;
  std::deque<CostEntry> deferred;  // newest first, as read
  StockMovementLine line, last;
  while (remaining > Fixed4() && inputs.Next(line)) {
    last = line;
    LineCost c = CostOfLine(line, o.discounts, false);
    if (o.expenses) {
      const ExpenseShare e = inputs.Expenses(line.id);
      c.p += e.local;
      c.r += e.report;
    }
    if (o.extraExpenses) {
      const ExpenseShare e = inputs.ExtraExpenses(line.id);
      c.p += e.local;
      c.r += e.report;
    }
    Fixed4 q = c.q;
    if (line.ReturnInput()) {
      deferred.push_back({q, c.p, c.r});
      q = Fixed4();
    } else {
      q = Min(q, remaining);
      cost += c.p * q;
      reportCost += c.r * q;
    }
    if (line.ValueOnly()) q = Fixed4();
    remaining -= q;
  }
  // Returns cover what the other inputs did not, from the oldest end when the walk ended on an
  // opening line, else from the newest.
  const bool oldestFirst = last.OpeningLine();
  while (!deferred.empty() && remaining > Fixed4()) {
    const CostEntry e = oldestFirst ? deferred.back() : deferred.front();
    if (oldestFirst)
      deferred.pop_back();
    else
      deferred.pop_front();
    const Fixed4 q = Min(e.quantity, remaining);
    cost += e.price * q;
    reportCost += e.reportPrice * q;
    remaining -= q;
  }
  return {onHand, cost, reportCost};
}

StockValue AverageStockCost(StockLineSource& lines, const StockCostOptions& o) {
  const Fixed4 zero;
  Fixed4 quantity, value, reportValue, price, reportPrice;
  std::deque<CostEntry> outputs;  // oldest first
  StockMovementLine line;
  while (lines.Next(line)) {
    LineCost c = CostOfLine(line, o.discounts, true);
    // Expenses only raise the cost of inputs; an output's price is not used.
    if (line.input && o.expenses) {
      const ExpenseShare e = lines.Expenses(line.id);
      c.p += e.local;
      c.r += e.report;
    }
    if (line.input && o.extraExpenses) {
      const ExpenseShare e = lines.ExtraExpenses(line.id);
      c.p += e.local;
      c.r += e.report;
    }
    Fixed4 q = c.q;
    if (line.ReturnInput() && !outputs.empty()) {
      // Returned goods come back at the cost the recorded outputs left with.
      Fixed4 left = q, sum, reportSum;
      while (!outputs.empty() && left > zero) {
        const CostEntry e = outputs.front();
        outputs.pop_front();
        const Fixed4 u = Min(e.quantity, left);
        sum += e.price * u;
        reportSum += e.reportPrice * u;
        left -= u;
      }
      value += sum;
      reportValue += reportSum;
      quantity += LineQuantity(line.quantity, line.factor, false);
      price = SafeRatio(quantity, value);
      reportPrice = SafeRatio(quantity, reportValue);
    } else if (!line.input) {
      quantity -= q;
      if (quantity >= zero) {
        value -= price * q;
        reportValue -= reportPrice * q;
      } else {
        value = reportValue = price = reportPrice = zero;
      }
      outputs.push_back({q, price, reportPrice});
    } else {
      if (quantity >= zero || quantity + q < zero) {
        value += c.p * q;
        reportValue += c.r * q;
      } else {  // only the part that lifts the stock above zero is valued
        value += (quantity + q) * c.p;
        reportValue += (quantity + q) * c.r;
      }
      if (line.ValueOnly()) q = zero;
      quantity += q;
      price = SafeRatio(quantity, value);
      reportPrice = SafeRatio(quantity, reportValue);
    }
  }
  return {quantity, value, reportValue};
}

db::Statement& StockCostCalculator::Prepared(const std::string& sql) {
  std::unique_ptr<db::Statement>& s = statements_[sql];
  if (!s) s = std::make_unique<db::Statement>(source_, sql);
  return *s;
}

namespace {

// Step E: the row of a card, valued at the unrounded unit cost of the quantity costed. `booked`
// is the quantity an all-depots row books.
StockCostResult RowOf(int stockId, int depotId, const db::Date& cutOff, const StockCostOptions& o,
                      const StockValue& v, Fixed4 booked) {
  StockCostResult result;
  StockCostRow row;
  row.stockId = stockId;
  row.inputDate = cutOff;
  if (o.perDepot) {
    if (!o.keepNonPositive && v.quantity <= Fixed4()) return result;
    row.depotId = depotId;
    row.quantity = v.quantity;
  } else {
    row.depotId = depotId >= 0 ? depotId : -1;
    row.quantity = booked;
  }
  if (row.quantity > Fixed4()) {
    row.priceLocal = SafeRatio(v.quantity, v.local);
    row.priceReport = SafeRatio(v.quantity, v.report);
    row.costLocal = ScaledRatio(v.local, row.quantity, v.quantity);
    row.costReport = ScaledRatio(v.report, row.quantity, v.quantity);
  }
  result.push_back(row);
  return result;
}

Fixed4 Difference(const db::Value& in, const db::Value& out) {
  return Fixed4::FromValue(in) - Fixed4::FromValue(out);
}

}  // namespace

StockCostResult StockCostCalculator::Calculate(int stockId, int depotId, const db::Date& cutOff,
                                               const StockCostOptions& o) {
  if (o.method != kFifoMethod && o.method != kAverageMethod) return {};

  db::Statement& group = Prepared(o.perDepot ? kGroupPerDepot : kGroupAllDepots);
  group.Set("KARTID", stockId);
  if (o.perDepot) group.Set("DEPOID", depotId);
  {
    db::Cursor c = group.Open();
    if (!c.Next()) return {};
    c.Close();
  }

  // Quantity on hand at the cut-off, in one depot or in all (depot < 0).
  auto onHand = [&](int depot) {
    db::Statement& s = Prepared(depot >= 0 ? std::string(kOnHand) + kDepotCondition : kOnHand);
    s.Set("KARTID", stockId).Set("FISTAR", cutOff);
    if (depot >= 0) s.Set("DEPOID", depot);
    db::Cursor c = s.Open();
    Fixed4 quantity;
    if (c.Next()) {
      quantity = Difference(c[0], c[1]);
      c.Close();
    }
    return quantity;
  };
  const int costedDepot = o.perDepot ? depotId : -1;

  db::Statement& lines =
      Prepared(o.method == kFifoMethod ? FifoInputsSql(o.perDepot) : AverageLinesSql(o.perDepot));
  lines.Set("KARTID", stockId).Set("FISTAR", cutOff);
  if (o.perDepot) lines.Set("DEPOID", depotId);
  ExpenseProcedures procedures(Prepared(kExpenses), Prepared(kExtraExpenses), o.discounts);
  QueryLines source(lines, procedures);
  const StockValue v = o.method == kFifoMethod ? FifoStockCost(onHand(costedDepot), source, o)
                                               : AverageStockCost(source, o);
  const Fixed4 booked = o.perDepot ? Fixed4() : onHand(depotId >= 0 ? depotId : -1);
  return RowOf(stockId, depotId, cutOff, o, v, booked);
}

// One CalculateDepots call: which cards asked of each depot have a running total, the
// quantities on hand the method needs, and the one walk over the movement lines.
class StockCostCalculator::DepotRun {
 public:
  DepotRun(StockCostCalculator& calculator, std::span<const DepotCards> depots,
           const db::Date& cutOff, const StockCostOptions& o)
      : calculator_(calculator),
        depots_(depots),
        cutOff_(cutOff),
        o_(o),
        fifo_(o.method == kFifoMethod),
        cards_(depots.size()) {}

  // Step A: the cards of each depot with a running total in the depot (or over all depots),
  // sorted, each once.
  void PickCards() {
    std::optional<std::unordered_set<int>> allDepotsGrouped;
    for (size_t d = 0; d < depots_.size(); ++d) {
      std::unordered_set<int> perDepotGrouped;
      if (o_.perDepot)
        perDepotGrouped = GroupedCards(depots_[d].depotId);
      else if (!allDepotsGrouped)
        allDepotsGrouped = GroupedCards(-2);
      const std::unordered_set<int>& grouped = o_.perDepot ? perDepotGrouped : *allDepotsGrouped;
      for (int card : depots_[d].stockIds)
        if (grouped.count(card)) cards_[d].push_back(card);
      std::sort(cards_[d].begin(), cards_[d].end());
      cards_[d].erase(std::unique(cards_[d].begin(), cards_[d].end()), cards_[d].end());
    }
  }

  // Step B on: one walk over the lines for every depot's cards, each card valued once per depot
  // (per depot) or once for all depots.
  void Walk(std::vector<DepotStockCosts>& costs, const std::function<void()>& keepAlive) {
    std::vector<int> walked;
    for (const std::vector<int>& c : cards_) walked.insert(walked.end(), c.begin(), c.end());
    std::sort(walked.begin(), walked.end());
    walked.erase(std::unique(walked.begin(), walked.end()), walked.end());
    if (walked.empty()) return;
    for (size_t d = 0; d < depots_.size(); ++d) {
      if (cards_[d].empty()) continue;
      if (fifo_) OnHand(o_.perDepot ? depots_[d].depotId : -1);
      if (!o_.perDepot) OnHand(depots_[d].depotId >= 0 ? depots_[d].depotId : -1);
      costs[d].cards_.reserve(cards_[d].size());
    }

    db::Statement& lines = calculator_.Prepared(WalkLinesSql(o_));
    lines.Set("FISTAR", cutOff_);
    ExpenseProcedures procedures(calculator_.Prepared(kExpenses),
                                 calculator_.Prepared(kExtraExpenses), o_.discounts);
    CardWalk walk(lines);
    std::vector<WalkLine> cardLines;
    size_t taken = 0;
    for (int card : walked) {
      if (keepAlive && ++taken % 100 == 0) keepAlive();
      walk.Take(card, cardLines);
      // All depots: the card's value is the same for every depot; only the quantity booked
      // differs.
      std::optional<StockValue> allDepots;
      for (size_t d = 0; d < depots_.size(); ++d) {
        if (!std::binary_search(cards_[d].begin(), cards_[d].end(), card)) continue;
        const int depot = depots_[d].depotId;
        StockValue v;
        if (o_.perDepot) {
          v = Value(cardLines, depot, fifo_ ? Of(OnHand(depot), card) : Fixed4(), procedures);
        } else {
          if (!allDepots)
            allDepots =
                Value(cardLines, std::nullopt, fifo_ ? Of(OnHand(-1), card) : Fixed4(), procedures);
          v = *allDepots;
        }
        const Fixed4 booked = o_.perDepot ? Fixed4() : Of(OnHand(depot >= 0 ? depot : -1), card);
        costs[d].cards_[card] = {v.quantity, v.local, v.report, booked};
      }
    }
    walk.Finish();
  }

 private:
  using Quantities = std::unordered_map<int, Fixed4>;

  std::unordered_set<int> GroupedCards(int group) {
    std::unordered_set<int> grouped;
    db::Statement& s = calculator_.Prepared(kGroupsOfDepot);
    s.Set("DEPOID", group);
    db::Cursor c = s.Open();
    while (c.Next()) grouped.insert(c[0].AsInt(INT_MIN));
    return grouped;
  }

  // Quantities on hand at the cut-off by card, in one depot or in all (depot < 0); read once.
  const Quantities& OnHand(int depot) {
    const auto [it, added] = onHandByDepot_.try_emplace(depot);
    if (!added) return it->second;
    std::string sql = kOnHandByCard;
    if (depot >= 0) sql += kDepotCondition;
    db::Statement& s = calculator_.Prepared(sql + kByCard);
    s.Set("FISTAR", cutOff_);
    if (depot >= 0) s.Set("DEPOID", depot);
    db::Cursor c = s.Open();
    while (c.Next()) it->second[c[0].AsInt(INT_MIN)] = Difference(c[1], c[2]);
    return it->second;
  }

  static Fixed4 Of(const Quantities& m, int card) {
    const auto it = m.find(card);
    return it == m.end() ? Fixed4() : it->second;
  }

  // The value of the card whose lines are `cardLines`, in `depot` (none: all depots).
  StockValue Value(const std::vector<WalkLine>& cardLines, std::optional<int> depot,
                   Fixed4 costedOnHand, ExpenseProcedures& procedures) const {
    CardLines source(cardLines, depot, procedures, fifo_);
    return fifo_ ? FifoStockCost(costedOnHand, source, o_) : AverageStockCost(source, o_);
  }

  StockCostCalculator& calculator_;
  std::span<const DepotCards> depots_;
  const db::Date& cutOff_;
  const StockCostOptions& o_;
  const bool fifo_;
  std::vector<std::vector<int>> cards_;  // per depot, as PickCards chose them
  std::map<int, Quantities> onHandByDepot_;
};

std::vector<DepotStockCosts> StockCostCalculator::CalculateDepots(
    std::span<const DepotCards> depots, const db::Date& cutOff, const StockCostOptions& o,
    const std::function<void()>& keepAlive) {
  std::vector<DepotStockCosts> costs(depots.size());
  for (size_t d = 0; d < depots.size(); ++d) {
    costs[d].depotId_ = depots[d].depotId;
    costs[d].cutOff_ = cutOff;
    costs[d].options_ = o;
  }
  if (o.method != kFifoMethod && o.method != kAverageMethod) return costs;
  DepotRun run(*this, depots, cutOff, o);
  run.PickCards();
  run.Walk(costs, keepAlive);
  return costs;
}

StockCostResult DepotStockCosts::Rows(int stockId, bool keepNonPositive) const {
  const auto it = cards_.find(stockId);
  if (it == cards_.end()) return {};
  StockCostOptions o = options_;
  o.keepNonPositive = keepNonPositive;
  const Card& c = it->second;
  return RowOf(stockId, depotId_, cutOff_, o, {c.quantity, c.local, c.report}, c.booked);
}

StockCostResult CalculateStockCost(db::Transaction& source, int stockId, int depotId,
                                   const db::Date& cutOff, const StockCostOptions& options) {
  StockCostCalculator calculator(source);
  return calculator.Calculate(stockId, depotId, cutOff, options);
}

}  // namespace devir
