// The stock cost calculation over a small source: each case is a card with its movement lines,
// the worked examples of FIFO and the moving average among them, costed at 2025-12-31 with a
// line after that date that must not count.
#include "balances/stock_cost.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "db/database.h"
#include "db/script.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

// A movement line; quantities and amounts as NUMERIC text.
struct Line {
  int card;
  int depot;
  const char* date;
  int section;  // BOLUMID
  int type;     // FISTIP
  int side;     // ISLEMTIPI: 0 input, 1 output
  const char* quantity;
  const char* price = "0";
  const char* factor = "1";
  const char* discount = "0";
  int vatIncluded = 0;
  const char* vatRate = "0";
  const char* reportRate = "0";
  int invoice = -1;
  const char* cardType = "S";
};

constexpr int kInvoice = 12700, kVoucher = 11002;
constexpr int kPurchase = 1, kSale = 2, kSaleReturn = 21, kRetailReturn = 31, kValueOnly = 50;
constexpr int kOpening = 10, kTransfer = 70;
constexpr int kNoTotals = 107;  // the card without running totals

const Line kLines[] = {
    // 101 FIFO: 10 on hand from 6 at 2.00 (newest) and 8 at 1.00.
    {101, 1, "2025-03-01", kInvoice, kPurchase, 0, "8", "1.00"},
    {101, 1, "2025-04-01", kInvoice, kPurchase, 0, "6", "2.00"},
    {101, 1, "2025-05-01", kInvoice, kSale, 1, "4", "3.00"},
    {101, 1, "2026-01-05", kInvoice, kPurchase, 0, "50", "9.99"},  // after the cut-off
    // a fixed asset numbered like the card
    {101, 1, "2025-06-01", 13500, 1, 0, "1", "500.00", "1", "0", 0, "0", "0", -1, "A"},
    // 102 average: 10 at 1.00, out 4, 10 at 2.00.
    {102, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.00"},
    {102, 1, "2025-04-01", kInvoice, kSale, 1, "4", "5.00"},
    {102, 1, "2025-05-01", kInvoice, kPurchase, 0, "10", "2.00"},
    {102, 1, "2026-01-05", kInvoice, kSale, 1, "16", "5.00"},
    // 103 average: stock at -3, then 5 in at 2.00.
    {103, 1, "2025-03-01", kInvoice, kSale, 1, "3", "5.00"},
    {103, 1, "2025-04-01", kInvoice, kPurchase, 0, "5", "2.00"},
    // 104 average: the output that drives the stock below zero is recorded at cost 0, so a
    // return of 6 takes 4 at 1.00 and 2 at 0.
    {104, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.00"},
    {104, 1, "2025-04-01", kInvoice, kSale, 1, "4", "5.00"},
    {104, 1, "2025-05-01", kInvoice, kSale, 1, "8", "5.00"},
    {104, 1, "2025-06-01", kInvoice, kSaleReturn, 0, "6", "5.00"},
    // 105 average re-entry: outputs of 4 at 1.50, a return of 6 at the sales price.
    {105, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.50"},
    {105, 1, "2025-04-01", kInvoice, kSale, 1, "4", "9.00"},
    {105, 1, "2025-05-01", kInvoice, kSaleReturn, 0, "6", "9.00"},
    // 106 a VAT-inclusive price of 118.00 at 18 %.
    {106, 1, "2025-03-01", kInvoice, kPurchase, 0, "1", "118.00", "1", "0", 1, "18"},
    // 107 lines without running totals.
    {107, 1, "2025-03-01", kInvoice, kPurchase, 0, "5", "1.00"},
    // 108 on hand below zero.
    {108, 1, "2025-03-01", kInvoice, kPurchase, 0, "2", "1.00"},
    {108, 1, "2025-04-01", kInvoice, kSale, 1, "5", "4.00"},
    // 109 a value-only line of 5.00 (its quantity of 1 only prices it).
    {109, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.00"},
    {109, 1, "2025-04-01", kInvoice, kValueOnly, 0, "1", "5.00"},
    // 110 a line discount of 5.00 on 10 at 2.00.
    {110, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "2.00", "1", "5.00"},
    // 111 freight of 5.00 on the same invoice: 0.50 per unit.
    {111, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.00", "1", "0", 0, "0", "0", 500},
    {900, 1, "2025-03-01", kInvoice, kPurchase, 0, "1", "5.00", "1", "0", 0, "0", "0", 500, "H"},
    // 112 2 boxes of 12 at 24.00 a box, reporting rate 40.
    {112, 1, "2025-03-01", kInvoice, kPurchase, 0, "2", "24.00", "12", "0", 0, "0", "40"},
    // 113 FIFO: returns cover what the inputs do not; the walk ends on an opening line, so the
    // oldest return (2 at 5.00) is taken first.
    {113, 1, "2025-01-01", kVoucher, kOpening, 0, "2", "1.00"},
    {113, 1, "2025-06-01", kInvoice, kSaleReturn, 0, "2", "5.00"},
    {113, 1, "2025-07-01", kInvoice, kRetailReturn, 0, "1", "7.00"},
    {113, 1, "2025-08-01", kInvoice, kSale, 1, "1", "9.00"},
    // 114 the same with a purchase as the oldest line: the newest return first.
    {114, 1, "2025-01-01", kInvoice, kPurchase, 0, "2", "1.00"},
    {114, 1, "2025-06-01", kInvoice, kSaleReturn, 0, "2", "5.00"},
    {114, 1, "2025-07-01", kInvoice, kRetailReturn, 0, "1", "7.00"},
    {114, 1, "2025-08-01", kInvoice, kSale, 1, "1", "9.00"},
    // 115 two depots, 10 at 1.00 and 10 at 3.00; 4 moved from depot 1 to depot 2 at 50.00.
    {115, 1, "2025-03-01", kInvoice, kPurchase, 0, "10", "1.00"},
    {115, 2, "2025-04-01", kInvoice, kPurchase, 0, "10", "3.00"},
    {115, 1, "2025-05-01", kVoucher, kTransfer, 1, "4", "50.00"},
    {115, 2, "2025-05-01", kVoucher, kTransfer, 0, "4", "50.00"},
    {115, 2, "2026-01-05", kInvoice, kSale, 1, "14", "9.00"},
    // 116 below zero in its only depot.
    {116, 1, "2025-03-01", kInvoice, kSale, 1, "3", "4.00"},
};

std::string InsertSql(const Line& l) {
  auto quoted = [](const char* text) { return std::string("'") + text + "'"; };
  return "INSERT INTO STK_FIS_HAR (BOLUMID, FISTIP, FISTAR, FISSAAT, ISLEMTIPI, KARTTIPI, "
         "KARTID, DEPOID, MIKTAR, BIRIM1KATSAYI, FIYAT, ISKONTO1TUTAR, KDVDAHIL, KDVORANI, "
         "KUR_RAPOR, FATFISID) VALUES (" +
         std::to_string(l.section) + ", " + std::to_string(l.type) + ", " + quoted(l.date) +
         ", '10:00:00', " + std::to_string(l.side) + ", " + quoted(l.cardType) + ", " +
         std::to_string(l.card) + ", " + std::to_string(l.depot) + ", " + l.quantity + ", " +
         l.factor + ", " + l.price + ", " + l.discount + ", " + std::to_string(l.vatIncluded) +
         ", " + l.vatRate + ", " + l.reportRate + ", " + std::to_string(l.invoice) + ");\n";
}

struct Expected {
  const char* quantity;
  const char* priceLocal;
  const char* costLocal;
  const char* priceReport = "0.0000";
  const char* costReport = "0.0000";
};

struct Case {
  const char* name;
  int card;
  int depot;
  StockCostOptions options;
  std::optional<Expected> row;  // nullopt: no row
  int rowDepot = -100;          // DEPOTID when not the depot asked for
};

StockCostOptions Fifo(bool perDepot = true) {
  StockCostOptions o;
  o.method = kFifoMethod;
  o.perDepot = perDepot;
  return o;
}
StockCostOptions Average(bool perDepot = true) {
  StockCostOptions o;
  o.method = kAverageMethod;
  o.perDepot = perDepot;
  return o;
}
StockCostOptions With(StockCostOptions o, void (*change)(StockCostOptions&)) {
  change(o);
  return o;
}

const Case kCases[] = {
    {"FifoFromTheLatestInputs", 101, 1, Fifo(), Expected{"10.0000", "1.6000", "16.0000"}},
    {"AverageOverInputsAndOutputs", 102, 1, Average(), Expected{"16.0000", "1.6250", "26.0000"}},
    {"AverageValuesOnlyWhatLiftsTheStockAboveZero", 103, 1, Average(),
     Expected{"2.0000", "2.0000", "4.0000"}},
    {"AverageResetBelowZeroRecordsTheOutputAtZero", 104, 1, Average(),
     Expected{"4.0000", "1.0000", "4.0000"}},
    {"AverageReturnComesBackAtTheRecordedOutputs", 105, 1, Average(),
     Expected{"12.0000", "1.2500", "15.0000"}},
    {"FifoVatInclusivePrice", 106, 1, Fifo(), Expected{"1.0000", "100.0000", "100.0000"}},
    {"AverageVatInclusivePrice", 106, 1, Average(), Expected{"1.0000", "100.0000", "100.0000"}},
    {"NoRunningTotalPerDepot", kNoTotals, 1, Fifo(), std::nullopt},
    {"NoRunningTotalAllDepots", kNoTotals, 1, Average(false), std::nullopt},
    {"MethodUnknownComputesNothing", 101, 1,
     With(Fifo(), [](StockCostOptions& o) { o.method = 2; }), std::nullopt},
    {"FifoNegativeWithoutKeep", 108, 1, Fifo(), std::nullopt},
    {"FifoNegativeKept", 108, 1,
     With(Fifo(), [](StockCostOptions& o) { o.keepNonPositive = true; }),
     Expected{"-3.0000", "0.0000", "0.0000"}},
    {"AverageNegativeKept", 108, 1,
     With(Average(), [](StockCostOptions& o) { o.keepNonPositive = true; }),
     Expected{"-3.0000", "0.0000", "0.0000"}},
    {"FifoValueOnlyAddsValueNotQuantity", 109, 1, Fifo(), Expected{"10.0000", "1.5000", "15.0000"}},
    {"AverageValueOnlyAddsValueNotQuantity", 109, 1, Average(),
     Expected{"10.0000", "1.5000", "15.0000"}},
    {"DiscountInCost", 110, 1, Fifo(), Expected{"10.0000", "1.5000", "15.0000"}},
    {"DiscountNotInCost", 110, 1, With(Fifo(), [](StockCostOptions& o) { o.discounts = false; }),
     Expected{"10.0000", "2.0000", "20.0000"}},
    {"ExpensesInCost", 111, 1, With(Average(), [](StockCostOptions& o) { o.expenses = true; }),
     Expected{"10.0000", "1.5000", "15.0000"}},
    {"FifoExpensesInCost", 111, 1, With(Fifo(), [](StockCostOptions& o) { o.expenses = true; }),
     Expected{"10.0000", "1.5000", "15.0000"}},
    {"ExpensesNotInCost", 111, 1, Average(), Expected{"10.0000", "1.0000", "10.0000"}},
    {"ExtraExpensesOfTheSchemaAreZero", 111, 1,
     With(Average(), [](StockCostOptions& o) { o.extraExpenses = true; }),
     Expected{"10.0000", "1.0000", "10.0000"}},
    {"SecondUnitAndReportingCurrency", 112, 1, Average(),
     Expected{"24.0000", "2.0000", "48.0000", "0.0500", "1.2000"}},
    {"FifoReturnsOldestFirstAfterAnOpeningLine", 113, 1, Fifo(),
     Expected{"4.0000", "3.0000", "12.0000"}},
    {"FifoReturnsNewestFirstOtherwise", 114, 1, Fifo(), Expected{"4.0000", "3.5000", "14.0000"}},
    {"PerDepotCountsTheTransfers", 115, 2, Average(), Expected{"14.0000", "16.4286", "230.0000"}},
    {"AllDepotsLeaveTransfersOut", 115, -1, Fifo(false), Expected{"20.0000", "2.0000", "40.0000"},
     -1},
    {"AllDepotsBookADepotsOwnQuantity", 115, 2, Average(false),
     Expected{"14.0000", "2.0000", "28.0000"}},
    {"AllDepotsBookTheOtherDepot", 115, 1, Fifo(false), Expected{"6.0000", "2.0000", "12.0000"}},
    {"AllDepotsNegativeWithoutKeep", 116, -1, Average(false),
     Expected{"-3.0000", "0.0000", "0.0000"}, -1},
};

// One source for every case: the cases only read it.
class StockCostTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    CopyTemplate("company.fdb", dir_->File("source.fdb"));
    attachment_ = std::make_unique<db::Attachment>(
        db::Attachment::Open(dir_->File("source.fdb"), ServerAccount()));
    source_ = std::make_unique<db::Transaction>(*attachment_);
    std::string sql;
    for (const Line& l : kLines) sql += InsertSql(l);
    // Running totals of every card and depot of the lines, and of all depots (-2).
    const std::string cards =
        " FROM STK_FIS_HAR WHERE KARTTIPI = 'S' AND KARTID <> " + std::to_string(kNoTotals) + ";\n";
    sql += "INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY) SELECT DISTINCT KARTID, DEPOID, 0, 0" +
           cards;
    sql +=
        "INSERT INTO STK_AYLIK (KARTID, DEPOID, YIL, AY) SELECT DISTINCT KARTID, -2, 0, 0" + cards;
    db::RunScript(*source_, sql);
    source_->CommitRetaining();
  }
  static void TearDownTestSuite() {
    source_.reset();
    attachment_->Close();
    attachment_.reset();
    dir_.reset();
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<db::Attachment> attachment_;
  static std::unique_ptr<db::Transaction> source_;
};

std::unique_ptr<TempDir> StockCostTest::dir_;
std::unique_ptr<db::Attachment> StockCostTest::attachment_;
std::unique_ptr<db::Transaction> StockCostTest::source_;

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

TEST_P(StockCostTest, Case) {
  const Case& c = GetParam();
  const StockCostResult result =
      CalculateStockCost(*source_, c.card, c.depot, db::Date{2025, 12, 31}, c.options);
  if (!c.row) {
    EXPECT_TRUE(result.empty());
    return;
  }
  ASSERT_EQ(result.size(), 1u);
  const StockCostRow& r = result[0];
  EXPECT_EQ(r.stockId, c.card);
  EXPECT_EQ(r.depotId, c.rowDepot == -100 ? c.depot : c.rowDepot);
  EXPECT_EQ(r.inputDate, (db::Date{2025, 12, 31}));
  EXPECT_EQ(r.quantity.ToString(), c.row->quantity);
  EXPECT_EQ(r.priceLocal.ToString(), c.row->priceLocal);
  EXPECT_EQ(r.costLocal.ToString(), c.row->costLocal);
  EXPECT_EQ(r.priceReport.ToString(), c.row->priceReport);
  EXPECT_EQ(r.costReport.ToString(), c.row->costReport);
}

INSTANTIATE_TEST_SUITE_P(Cards, StockCostTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace devir::test
