// The stock opening vouchers proved on the demo companies, over every stock card and depot, in a
// cards run and in movement runs: the quantity of each opening line is what the source held the
// day before the transfer date (summed here from the movement lines, not by the calculation), the
// depots add up to the card, and the value is the quantity at the unit cost the calculation
// returns. Cards and depots are compared by their codes, which both kinds of run keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "balances/opening_balances.h"
#include "balances/stock_cost.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/transfer_context.h"
#include "options/option_editing.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

using Key = std::pair<std::string, std::string>;  // card code, depot code
using Quantities = std::map<Key, Fixed4>;

// Every stock card's quantity per depot at the cut-off, from its own lines that count for stock
// (value-only invoice lines carry none), in the depots where the card has a running total.
constexpr const char* kSourceOnHand =
    "SELECT S.KOD, D.KOD, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR * H.BIRIM1KATSAYI), "
    "MAX(S.SERINOUSETIP) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID AND S.KARTTIPI = 'S' "
    "JOIN DEPO D ON D.ID = H.DEPOID WHERE H.KARTTIPI = 'S' AND H.FISTAR <= ? AND H.IPTAL = 0 AND "
    "H.USETRG = 1 AND NOT (H.BOLUMID = 12700 AND H.FISTIP = 50) AND EXISTS (SELECT 1 FROM "
    "STK_AYLIK A WHERE A.KARTID = H.KARTID AND A.DEPOID = H.DEPOID AND A.YIL = 0 AND A.AY = 0) "
    "GROUP BY S.KOD, D.KOD";

// The opening lines of the transfer date, signed, with how many there are per card and depot.
constexpr const char* kOpeningLines =
    "SELECT S.KOD, D.KOD, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR), COUNT(*) FROM STK_FIS_HAR H "
    "JOIN STOK S ON S.ID = H.KARTID JOIN DEPO D ON D.ID = H.DEPOID WHERE H.BOLUMID = 11002 AND "
    "H.FISTIP = 10 AND H.FISTAR = ? GROUP BY S.KOD, D.KOD";

constexpr const char* kOpeningValues =
    "SELECT S.KOD, D.KOD, H.ISLEMTIPI, H.MIKTAR, H.FIYAT, H.TUTAR, H.KDVMATRAHI FROM STK_FIS_HAR H "
    "JOIN STOK S ON S.ID = H.KARTID JOIN DEPO D ON D.ID = H.DEPOID WHERE H.BOLUMID = 11002 AND "
    "H.FISTIP = 10 AND H.FISTAR = ? ORDER BY S.KOD, D.KOD";

struct Opening {
  Quantities quantities;
  bool onePerCardAndDepot = true;
};

StockCostOptions CostOptions(int16_t method, bool perDepot, bool discounts, bool expenses,
                             bool extraExpenses) {
  StockCostOptions o;
  o.method = method;
  o.perDepot = perDepot;
  o.discounts = discounts;
  o.expenses = expenses;
  o.extraExpenses = extraExpenses;
  return o;
}

class StockBalancesDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    demo_ = std::make_unique<demo::DemoResult>(GenerateTestDemo(dir_->Path().string(), 11));
  }
  static void TearDownTestSuite() {
    demo_.reset();
    dir_.reset();
  }

  static db::Date TransferDate() { return demo_->target.periodStart; }
  static db::Date CutOff() { return TransferDate().AddDays(-1); }

  // What the source held per card and depot where a line is due: a quantity not 0, below 0 only
  // when negatives are carried and the card does not require serial numbers in serial mode.
  static Quantities Expected(bool negativesCarried, bool serialMode) {
    Quantities q;
    db::Attachment att = db::Attachment::Open(demo_->source.file, ServerAccount());
    {
      db::Transaction tr(att);
      for (const auto& row : db::QueryAll(tr, kSourceOnHand, {CutOff()})) {
        const Fixed4 quantity = Fixed4::FromValue(row[2]);
        const bool serialRequired = row[3].AsInt() == 2;
        if (quantity == Fixed4()) continue;
        if (quantity < Fixed4() && (!negativesCarried || (serialMode && serialRequired))) continue;
        q[{row[0].AsString(), row[1].AsString()}] = quantity;
      }
    }
    att.Close();
    return q;
  }

  static Opening ReadOpening(db::Transaction& tr) {
    Opening o;
    for (const auto& row : db::QueryAll(tr, kOpeningLines, {TransferDate()})) {
      o.quantities[{row[0].AsString(), row[1].AsString()}] = Fixed4::FromValue(row[2]);
      o.onePerCardAndDepot = o.onePerCardAndDepot && row[3].AsInt() == 1;
    }
    return o;
  }

  // The opening quantities against the source, every card and depot, the first differences
  // named; then per card over its depots.
  static void ExpectQuantities(const Quantities& expected, const Opening& opening) {
    EXPECT_TRUE(opening.onePerCardAndDepot);
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(opening.quantities.size(), expected.size());
    int shown = 0;
    for (const auto& [key, q] : expected) {
      auto it = opening.quantities.find(key);
      const std::string found = it == opening.quantities.end() ? "none" : it->second.ToString();
      if (found != q.ToString() && shown++ < 10) {
        ADD_FAILURE() << "card " << key.first << " depot " << key.second << ": on hand "
                      << q.ToString() << ", opening " << found;
      }
    }
    for (const auto& [key, q] : opening.quantities)
      if (!expected.count(key) && shown++ < 10) {
        ADD_FAILURE() << "card " << key.first << " depot " << key.second << ": opening "
                      << q.ToString() << " without stock";
      }
    std::map<std::string, Fixed4> cardExpected, cardOpening;
    for (const auto& [key, q] : expected) cardExpected[key.first] += q;
    for (const auto& [key, q] : opening.quantities) cardOpening[key.first] += q;
    EXPECT_EQ(cardOpening.size(), cardExpected.size());
    for (const auto& [card, q] : cardExpected)
      EXPECT_EQ(cardOpening[card].ToString(), q.ToString()) << "card " << card;
  }

  // Each line's price and value are those the calculation gives for its card and depot in the
  // source, and the value is the quantity at that unit cost (within the rounding of the price to
  // 4 decimals). All depots: the depot's quantity at the card's unit cost over all depots.
  static void ExpectValues(db::Transaction& target, const StockCostOptions& options) {
    db::Attachment att = db::Attachment::Open(demo_->source.file, ServerAccount());
    {
      db::Transaction source(att);
      std::map<std::string, int> cards, depots;
      for (const auto& row : db::QueryAll(source, "SELECT KOD, ID FROM STOK"))
        cards[row[0].AsString()] = row[1].AsInt();
      for (const auto& row : db::QueryAll(source, "SELECT KOD, ID FROM DEPO"))
        depots[row[0].AsString()] = row[1].AsInt();
      StockCostCalculator calculator(source);
      int checked = 0, failures = 0;
      for (const auto& row : db::QueryAll(target, kOpeningValues, {TransferDate()})) {
        const int card = cards.at(row[0].AsString()), depot = depots.at(row[1].AsString());
        const Fixed4 quantity = Fixed4::FromValue(row[3]), price = Fixed4::FromValue(row[4]),
                     value = Fixed4::FromValue(row[5]);
        StockCostOptions o = options;
        o.keepNonPositive = true;
        const StockCostResult r = calculator.Calculate(card, depot, CutOff(), o);
        ++checked;
        const bool input = row[2].AsInt() == 0;
        const Fixed4 wantPrice = input && !r.empty() ? r[0].priceLocal : Fixed4();
        const Fixed4 wantValue = input && !r.empty() ? r[0].costLocal : Fixed4();
        const __int128 spread =
            __int128{value.Units()} * Fixed4::kOne - __int128{quantity.Units()} * price.Units();
        const __int128 allowed = __int128{quantity.Units()} * Fixed4::kOne / 2 + Fixed4::kOne;
        const bool ok = price == wantPrice && value == wantValue &&
                        Fixed4::FromValue(row[6]) == value && spread <= allowed &&
                        -spread <= allowed;
        if (!ok && failures++ < 10) {
          ADD_FAILURE() << "card " << row[0].AsString() << " depot " << row[1].AsString() << ": "
                        << quantity.ToString() << " at " << price.ToString() << " = "
                        << value.ToString() << "; calculation " << wantPrice.ToString() << " = "
                        << wantValue.ToString();
        }
      }
      EXPECT_GT(checked, 100);
    }
    att.Close();
  }

  // A whole run as a user starts it, with the demo's user with the transfer right.
  static void Run(const TransferRequest& r) {
    const DemoRun run = RunDemoTransfer(r, *demo_);
    ASSERT_EQ(run.result.outcome, RunOutcome::kCompleted) << run.result.message << run.shownError;
    for (const std::string& line : run.result.reportLines)
      EXPECT_EQ(line.find("Stok"), std::string::npos) << line;
  }

  // The run's target checked: quantities, values, no voucher left without lines.
  static void ExpectOpeningVouchers(const std::string& target, bool serialMode,
                                    const StockCostOptions& cost) {
    db::Attachment att = db::Attachment::Open(target, ServerAccount());
    {
      db::Transaction tr(att);
      ExpectQuantities(Expected(true, serialMode), ReadOpening(tr));
      ExpectValues(tr, cost);
      EXPECT_EQ(tr.QueryValue("SELECT COUNT(*) FROM STK_FIS F WHERE BOLUMID = 11002 AND TIP = 10 "
                              "AND NOT EXISTS (SELECT 1 FROM STK_FIS_HAR H WHERE H.STKFISID = "
                              "F.ID)")
                    .AsInt(),
                0);
    }
    att.Close();
  }

  // A movement run under a new code with the movements tree's stock rows set; its new file.
  static std::string MovementRun(const char* code,
                                 const std::vector<std::pair<const char*, const char*>>& rows) {
    TransferRequest r = DemoRequest(demo_->source, TransferDate(), code);
    r.options.SetMovementRun(true);
    for (const auto& [path, value] : rows) SetValueByPath(r.options.Trees().movements, path, value);
    Run(r);
    const fs::path source = demo_->source.file;
    return (source.parent_path() / (code + source.extension().string())).string();
  }

  // The stock openings step on its own, as a movement run runs it, into a copy of the source
  // named `file` with STK_FIS_DEL22 installed.
  struct StepOnCopy {
    RecordingReporter progress;
    TransferContext ctx{progress};
  };
  static std::unique_ptr<StepOnCopy> StepOnACopy(const char* file) {
    const std::string target = dir_->File(file);
    fs::copy_file(demo_->source.file, target, fs::copy_options::overwrite_existing);
    auto step = std::make_unique<StepOnCopy>();
    step->progress.keepStates = false;
    TransferContext& ctx = step->ctx;
    ctx.Old.Connect(demo_->source.file, ServerAccount());
    ctx.New.Connect(target, ServerAccount());
    ctx.In.CardsMode = false;
    ctx.In.TransferDate = TransferDate();
    ctx.Facts.LocalCurrencyId = 1;
    InstallStkFisDel22(ctx.New.Transaction());
    return step;
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<demo::DemoResult> demo_;
};

std::unique_ptr<TempDir> StockBalancesDemoTest::dir_;
std::unique_ptr<demo::DemoResult> StockBalancesDemoTest::demo_;

// The movement run at the tree's defaults: average cost per depot (serial mode forces it).
TEST_F(StockBalancesDemoTest, MovementRunAverage) {
  const std::string copy = MovementRun("DEMOORT", {});
  ASSERT_TRUE(fs::exists(copy)) << copy;
  ExpectOpeningVouchers(copy, true, CostOptions(kAverageMethod, true, true, false, false));
}

TEST_F(StockBalancesDemoTest, MovementRunFifoWithExpensesWithoutDiscounts) {
  const std::string copy =
      MovementRun("DEMOFIFO", {{"Stok Kartları/Stok Maliyet Yöntemi", "Fifo"},
                               {"Stok Kartları/İskontolar Stok Maliyetinde", "Hesaplanmasın"},
                               {"Stok Kartları/Masraflar Stok Maliyetinde", "Hesaplansın"},
                               {"Stok Kartları/Ek Masraflar", "Hesaplansın"}});
  ASSERT_TRUE(fs::exists(copy)) << copy;
  ExpectOpeningVouchers(copy, true, CostOptions(kFifoMethod, true, false, true, true));
}

// The cards run into the demo's new period: cards matched or carried by the card families, the
// opening vouchers on the target's depots (serial mode from the source's stock parameter).
TEST_F(StockBalancesDemoTest, CardsRun) {
  TransferRequest r = DemoRequest(demo_->source, TransferDate());
  IntoNextPeriod(r, *demo_);
  Run(r);
  ExpectOpeningVouchers(demo_->target.file, true,
                        CostOptions(kAverageMethod, true, true, false, false));
}

// Costing over all depots, which only a company without serial numbers may ask for: the routine
// into a copy of the source whose stock parameter "006" is off. Each depot books its own quantity
// at the card's unit cost over all depots.
TEST_F(StockBalancesDemoTest, AllDepotsCostingBooksEachDepotsOwnQuantity) {
  const std::unique_ptr<StepOnCopy> step = StepOnACopy("all_depots.fdb");
  TransferContext& ctx = step->ctx;
  ctx.New.Transaction().Execute(
      "UPDATE PARAMETRE SET PARAMETRE = REPLACE(PARAMETRE, '006=1', '006=0') WHERE BOLUMID = "
      "11000");
  ctx.Facts.MandatoryDone = true;  // the parameter is read in the target
  OptionTree& tree = ctx.In.Options.Trees().movements;
  SetValueByPath(tree, "Stok Kartları/Depo Bazında Maliyetlendir", "Hayır");
  SetValueByPath(tree, "Stok Kartları/Stok Maliyet Yöntemi", "Fifo");
  TransferStockBalances(ctx, tree, tree.Row(1, 1), 'S');
  ctx.New.CommitRetaining();

  ExpectQuantities(Expected(true, false), ReadOpening(ctx.New.Transaction()));
  ExpectValues(ctx.New.Transaction(), CostOptions(kFifoMethod, false, true, false, false));
  // The unit cost is the card's over all depots: the same on every depot's line.
  EXPECT_EQ(ctx.New.Transaction()
                .QueryValue("SELECT COUNT(*) FROM (SELECT KARTID FROM STK_FIS_HAR WHERE BOLUMID = "
                            "11002 AND FISTIP = 10 AND FISTAR = ? AND ISLEMTIPI = 0 GROUP BY "
                            "KARTID HAVING MIN(FIYAT) <> MAX(FIYAT))",
                            {TransferDate()})
                .AsInt(),
            0);
  ctx.CloseConnections();
}

// A movement run works the stock costs out ahead while it prunes the copy; the openings take
// them only when they were worked out for what the openings ask. Here the method changes after
// the work ahead has started: the openings must carry the FIFO costs, not the averages.
TEST_F(StockBalancesDemoTest, CostsWorkedOutAheadForOtherOptionsAreNotTaken) {
  const std::unique_ptr<StepOnCopy> step = StepOnACopy("costs_ahead.fdb");
  TransferContext& ctx = step->ctx;
  OptionTree& tree = ctx.In.Options.Trees().movements;
  const std::shared_ptr<StockCostsAhead> ahead = StartStockCostsAhead(ctx, tree, tree.Row(1, 1));
  ASSERT_NE(ahead, nullptr);
  SetValueByPath(tree, "Stok Kartları/Stok Maliyet Yöntemi", "Fifo");
  TransferStockBalances(ctx, tree, tree.Row(1, 1), 'S', ahead.get());
  ctx.New.CommitRetaining();

  ExpectValues(ctx.New.Transaction(), CostOptions(kFifoMethod, true, true, false, false));
  ctx.CloseConnections();
}

// The costs of every depot worked out at once (one walk over the lines) are those of each card on
// its own, to the last digit, for every card of the demo's source that has a running total, in
// every depot (and in a depot without running totals), by both methods, per depot and over all
// depots; a card a depot was not asked for has no row there.
TEST_F(StockBalancesDemoTest, DepotCostsEqualTheCardByCardCalculation) {
  db::Attachment att = db::Attachment::Open(demo_->source.file, ServerAccount());
  {
    db::Transaction source(att);
    std::vector<int> cards;
    for (const auto& row : db::QueryAll(source, "SELECT DISTINCT KARTID FROM STK_AYLIK"))
      cards.push_back(row[0].AsInt());
    cards.push_back(999999);  // no running total anywhere
    std::vector<int> depots = {-1};
    for (const auto& row : db::QueryAll(source, "SELECT ID FROM DEPO"))
      depots.push_back(row[0].AsInt());
    ASSERT_GT(cards.size(), 100u);

    const StockCostOptions cases[] = {
        CostOptions(kAverageMethod, true, true, false, false),
        CostOptions(kAverageMethod, false, false, true, true),
        CostOptions(kFifoMethod, true, false, true, true),
        CostOptions(kFifoMethod, false, true, false, false),
    };
    // Every other depot is asked for every other card only.
    std::vector<int> someCards;
    for (size_t i = 0; i < cards.size(); i += 2) someCards.push_back(cards[i]);
    std::vector<StockCostCalculator::DepotCards> asked;
    for (size_t d = 0; d < depots.size(); ++d)
      asked.push_back({depots[d], d % 2 == 1 ? std::span<const int>(someCards) : cards});

    StockCostCalculator calculator(source);
    int rows = 0, failures = 0;
    for (const StockCostOptions& options : cases) {
      const std::vector<DepotStockCosts> all = calculator.CalculateDepots(asked, CutOff(), options);
      ASSERT_EQ(all.size(), depots.size());
      for (size_t d = 0; d < depots.size(); ++d) {
        const int depot = depots[d];
        const DepotStockCosts& costs = all[d];
        for (int card : cards) {
          const bool wasAsked = std::find(asked[d].stockIds.begin(), asked[d].stockIds.end(),
                                          card) != asked[d].stockIds.end();
          for (bool keep : {false, true}) {
            StockCostOptions o = options;
            o.keepNonPositive = keep;
            const StockCostResult want =
                wasAsked ? calculator.Calculate(card, depot, CutOff(), o) : StockCostResult{};
            const StockCostResult got = costs.Rows(card, keep);
            rows += static_cast<int>(want.size());
            bool same = want.size() == got.size();
            for (size_t i = 0; same && i < want.size(); ++i) {
              const StockCostRow &a = want[i], &b = got[i];
              same = a.stockId == b.stockId && a.depotId == b.depotId &&
                     a.inputDate == b.inputDate && a.quantity == b.quantity &&
                     a.priceLocal == b.priceLocal && a.priceReport == b.priceReport &&
                     a.costLocal == b.costLocal && a.costReport == b.costReport;
            }
            if (!same && failures++ < 10) {
              ADD_FAILURE() << "card " << card << " depot " << depot << " method " << options.method
                            << " per depot " << options.perDepot << " keep " << keep << ": "
                            << want.size() << " rows, depot costs " << got.size()
                            << (want.empty() || got.empty()
                                    ? ""
                                    : ", " + want[0].costLocal.ToString() + " against " +
                                          got[0].costLocal.ToString());
            }
          }
        }
      }
    }
    EXPECT_GT(rows, 1000);
  }
  att.Close();
}

}  // namespace
}  // namespace devir::test
