// The stock cost calculation: for one stock card of the source, the quantity on hand at a cut-off
// date and what it is worth, per unit and in total, in the local and the reporting currency, by
// FIFO or by the moving weighted average of what is on hand. It reads the movement lines
// (STK_FIS_HAR) up to the cut-off, the running totals (STK_AYLIK) that say whether the card is
// kept in a depot, and the company's expense procedures RPR_MASRAF_MALIYET and
// RPR_EK_MASRAF_MALIYET; it writes nothing. All numbers are 4-decimal fixed point (fixed4.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "balances/fixed4.h"
#include "db/database.h"

namespace devir {

inline constexpr int16_t kFifoMethod = 0;
inline constexpr int16_t kAverageMethod = 1;

struct StockCostOptions {
  int16_t method = kAverageMethod;  // 0 FIFO, 1 moving average; any other value computes nothing
  bool perDepot = true;             // false: all depots of the card costed together
  bool discounts = true;            // line discounts lower the unit cost
  bool expenses = false;            // RPR_MASRAF_MALIYET's share is added
  bool extraExpenses = false;       // RPR_EK_MASRAF_MALIYET's share is added
  bool keepNonPositive = false;     // per depot: a row also for a quantity of 0 or below

  bool operator==(const StockCostOptions&) const = default;
};

// One row of StockCostResult. Prices and costs are 0 unless the quantity is above 0.
struct StockCostRow {
  int stockId = -1;    // STOCKID (source)
  int depotId = -1;    // DEPOTID: the depot costed or booked (source), -1 for all depots
  db::Date inputDate;  // INPUT_DATE: the cut-off
  Fixed4 quantity;     // QUANTITY, in the card's base unit
  Fixed4 priceLocal, priceReport;  // PRICE_LOCAL, PRICE_REPORT: unit costs
  Fixed4 costLocal, costReport;    // COST_LOCAL, COST_REPORT: quantity × unrounded unit cost
};
// At most one row (largest quantity first, as the result set's QUANTITY_IDX orders it).
using StockCostResult = std::vector<StockCostRow>;

struct StockValue;

// The costs of many cards of one depot, worked out together (StockCostCalculator::CalculateDepots).
class DepotStockCosts {
 public:
  // What Calculate(stockId, depot, cutOff, options) gives for a card that was asked, with
  // keepNonPositive as given here; an empty result for a card that was not asked.
  StockCostResult Rows(int stockId, bool keepNonPositive) const;

 private:
  friend class StockCostCalculator;
  struct Card {
    Fixed4 quantity, local, report;  // the StockValue of the card's movements
    Fixed4 booked;                   // all depots: the quantity the row books
  };
  int depotId_ = -1;
  db::Date cutOff_;
  StockCostOptions options_;
  std::unordered_map<int, Card> cards_;  // the cards asked that have their running total
};

// Calculations over one source transaction, sharing their prepared statements; each call stands
// on its own (nothing is kept between calls but the statements).
class StockCostCalculator {
 public:
  explicit StockCostCalculator(db::Transaction& source) : source_(source) {}
  StockCostCalculator(const StockCostCalculator&) = delete;
  StockCostCalculator& operator=(const StockCostCalculator&) = delete;

  // Movements dated on or before `cutOff` count. Per depot: the card in `depotId` alone, a row
  // when the quantity is above 0 or keepNonPositive is set. All depots: the card's unit cost over
  // all its depots; the row books `depotId`'s own quantity at that unit cost (DEPOTID = depotId),
  // or for `depotId` -1 the quantity of all depots (DEPOTID -1); it is there whatever the
  // quantity. A card without a running total for the depot (per depot) or for all depots gives
  // no row. Database errors propagate.
  StockCostResult Calculate(int stockId, int depotId, const db::Date& cutOff,
                            const StockCostOptions& options);

  struct DepotCards {
    int depotId;
    std::span<const int> stockIds;
  };
  // Calculate for each card of each depot's `stockIds` in that depot, all at once: one query per
  // depot for the running totals and the quantities on hand, and one walk over the movement lines
  // in card order for all depots, so each movement line is read once whatever the number of
  // cards and depots. The expense procedures are called for the same lines as card by card.
  // One result per depot, in the order asked. `keepAlive`, when given, is called every hundred
  // cards of the walk.
  std::vector<DepotStockCosts> CalculateDepots(std::span<const DepotCards> depots,
                                               const db::Date& cutOff,
                                               const StockCostOptions& options,
                                               const std::function<void()>& keepAlive = {});

 private:
  class DepotRun;  // one CalculateDepots call
  db::Statement& Prepared(const std::string& sql);

  db::Transaction& source_;
  std::unordered_map<std::string, std::unique_ptr<db::Statement>> statements_;
};

// One calculation with statements of its own.
StockCostResult CalculateStockCost(db::Transaction& source, int stockId, int depotId,
                                   const db::Date& cutOff, const StockCostOptions& options);

// ---- The two methods over a stream of movement lines (used by the calculation above). ----

// A movement line as the methods read it (STK_FIS_HAR).
struct StockMovementLine {
  int id = -1;
  int section = 0;    // BOLUMID
  int type = 0;       // FISTIP
  bool input = true;  // ISLEMTIPI 0; any other value is an output
  db::Decimal quantity{0, 4}, factor{10000, 4}, price{0, 4};  // MIKTAR, BIRIM1KATSAYI, FIYAT
  db::Decimal discount{0, 4};                                 // the seven discount amounts together
  bool vatIncluded = false;                                   // KDVDAHIL 1
  db::Decimal vatRate{0, 4};                                  // KDVORANI, percent
  db::Decimal reportRate{0, 6};                               // KUR_RAPOR

  // An invoice line that carries value but no quantity (12700 / 50).
  bool ValueOnly() const { return section == 12700 && type == 50; }
  // A customer return on a waybill or invoice (12600 / 12700, type 21 or 31).
  bool ReturnInput() const {
    return (section == 12700 || section == 12600) && (type == 21 || type == 31);
  }
  // A line of an opening voucher (11002 / 10).
  bool OpeningLine() const { return section == 11002 && type == 10; }
};

// Expense share per base unit of one line, local and reporting currency.
struct ExpenseShare {
  Fixed4 local, report;
};

class StockLineSource {
 public:
  virtual ~StockLineSource() = default;
  // The next line in the method's order; false at the end.
  virtual bool Next(StockMovementLine& line) = 0;
  virtual ExpenseShare Expenses(int lineId) = 0;       // RPR_MASRAF_MALIYET
  virtual ExpenseShare ExtraExpenses(int lineId) = 0;  // RPR_EK_MASRAF_MALIYET
};

// A quantity on hand with its total cost.
struct StockValue {
  Fixed4 quantity, local, report;
};

// FIFO: `onHand` valued from the latest inputs (`inputs` newest first); returns are taken last.
// Reads no line when onHand is 0 or below, and stops as soon as the inputs cover it.
StockValue FifoStockCost(Fixed4 onHand, StockLineSource& inputs, const StockCostOptions& options);
// Moving weighted average: every line replayed oldest first.
StockValue AverageStockCost(StockLineSource& lines, const StockCostOptions& options);

}  // namespace devir
