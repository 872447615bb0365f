#include "balances/stock_cost.h"

#include <deque>
#include <optional>

namespace devir {
namespace {

// Step A: whether the card has running totals in the depot, or over all depots (-2).
constexpr const char* kGroupPerDepot =
    "select distinct DEPOID from stk_aylik where KARTID = :KARTID and DEPOID = :DEPOID";
constexpr const char* kGroupAllDepots =
    "select distinct DEPOID from stk_aylik where KARTID = :KARTID and DEPOID = -2";

// Inputs and outputs up to the cut-off in the base unit. Value-only lines carry no quantity
// (their MIKTAR prices the line), as the stock totals count them. Fixed-asset lines (card type
// 'A') number an asset in KARTID, not a stock card: no query of a card reads them.
// Every movement query reads the card's lines through the card's index: "FISTAR+0" keeps the
// optimizer from walking the date index over every line of the period instead.
constexpr const char* kOnHand =
    "select"
    " SUM(IIF(ISLEMTIPI = 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)), 0)) GIREN,"
    " SUM(IIF(ISLEMTIPI = 0, 0, cast(MIKTAR * BIRIM1KATSAYI as NUMERIC(15,6)))) CIKAN"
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
    "  (ISKONTO1TUTAR + ISKONTO2TUTAR + ISKONTO3TUTAR + ISKONTO4TUTAR + ISKONTO5TUTAR + "
    "FISISK1TUTAR  + FISISK2TUTAR) ISKONTO,\n"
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
  sql += "KARTID = :KARTID and USETRG = 1 and FISTAR+0 <= :FISTAR and IPTAL = 0 and ISLEMTIPI = 0";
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

// The movement lines of one query, read as the methods ask for them; the query is opened at the
// first request, so a method that needs no line reads none.
class QueryLines : public StockLineSource {
 public:
  QueryLines(db::Statement& lines, db::Statement& expenses, db::Statement& extraExpenses,
             bool discounts)
      : lines_(lines), expenses_(expenses), extraExpenses_(extraExpenses), discounts_(discounts) {}

  bool Next(StockMovementLine& l) override {
    if (!cursor_) cursor_.emplace(lines_.Open());
    if (!cursor_->Next()) return false;
    const db::Cursor& c = *cursor_;
    l.id = c[kId].AsInt();
    l.section = c[kSection].AsInt();
    l.type = c[kType].AsInt();
    l.input = c[kSide].AsInt() == 0;
    l.reportRate = DecimalOf(c[kReportRate], 6);
    l.quantity = DecimalOf(c[kQuantity], 4);
    l.factor = DecimalOf(c[kFactor], 4);
    l.price = DecimalOf(c[kPrice], 4);
    l.discount = DecimalOf(c[kDiscount], 4);
    l.vatIncluded = c[kVatIncluded].AsInt() == 1;
    l.vatRate = DecimalOf(c[kVatRate], 4);
    return true;
  }
  ExpenseShare Expenses(int lineId) override { return Share(expenses_, lineId); }
  ExpenseShare ExtraExpenses(int lineId) override { return Share(extraExpenses_, lineId); }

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

  db::Statement& lines_;
  db::Statement& expenses_;
  db::Statement& extraExpenses_;
  bool discounts_;
  std::optional<db::Cursor> cursor_;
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

StockCostResult StockCostCalculator::Calculate(int stockId, int depotId, const db::Date& cutOff,
                                               const StockCostOptions& o) {
  StockCostResult result;
  if (o.method != kFifoMethod && o.method != kAverageMethod) return result;

  db::Statement& group = Prepared(o.perDepot ? kGroupPerDepot : kGroupAllDepots);
  group.Set("KARTID", stockId);
  if (o.perDepot) group.Set("DEPOID", depotId);
  {
    db::Cursor c = group.Open();
    if (!c.Next()) return result;
    c.Close();
  }

  // Quantity on hand at the cut-off, in one depot or in all (depot < 0).
  auto onHand = [&](int depot) {
    db::Statement& s = Prepared(depot >= 0 ? std::string(kOnHand) + kDepotCondition : kOnHand);
    s.Set("KARTID", stockId).Set("FISTAR", cutOff);
    if (depot >= 0) s.Set("DEPOID", depot);
    db::Cursor c = s.Open();
    Fixed4 in, out;
    if (c.Next()) {
      in = Fixed4::FromValue(c[0]);
      out = Fixed4::FromValue(c[1]);
      c.Close();
    }
    return in - out;
  };
  const int costedDepot = o.perDepot ? depotId : -1;

  db::Statement& lines =
      Prepared(o.method == kFifoMethod ? FifoInputsSql(o.perDepot) : AverageLinesSql(o.perDepot));
  lines.Set("KARTID", stockId).Set("FISTAR", cutOff);
  if (o.perDepot) lines.Set("DEPOID", depotId);
  QueryLines source(lines, Prepared(kExpenses), Prepared(kExtraExpenses), o.discounts);
  const StockValue v = o.method == kFifoMethod ? FifoStockCost(onHand(costedDepot), source, o)
                                               : AverageStockCost(source, o);

  // Step E: the row, valued at the unrounded unit cost of the quantity costed.
  StockCostRow row;
  row.stockId = stockId;
  row.inputDate = cutOff;
  if (o.perDepot) {
    if (!o.keepNonPositive && v.quantity <= Fixed4()) return result;
    row.depotId = depotId;
    row.quantity = v.quantity;
  } else {
    row.depotId = depotId >= 0 ? depotId : -1;
    row.quantity = onHand(row.depotId);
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

StockCostResult CalculateStockCost(db::Transaction& source, int stockId, int depotId,
                                   const db::Date& cutOff, const StockCostOptions& options) {
  StockCostCalculator calculator(source);
  return calculator.Calculate(stockId, depotId, cutOff, options);
}

}  // namespace devir
