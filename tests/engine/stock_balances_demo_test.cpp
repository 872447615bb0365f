// The stock opening vouchers proved on the demo companies, over every stock card and depot: the
// quantity of each opening line is what the source held the day before the transfer date (summed
// here from the movement lines, not by the calculation), the depots add up to the card, and the
// value is the quantity at the unit cost the calculation returns.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "balances/opening_balances.h"
#include "balances/stock_cost.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/helper_procedures.h"
#include "engine/transfer_context.h"
#include "engine/transfer_run.h"
#include "options/option_editing.h"
#include "run/run_phases.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

using Key = std::pair<int, int>;  // card, depot
using Quantities = std::map<Key, Fixed4>;

// Every stock card's quantity per depot at the cut-off, from the movement lines that count for
// stock (value-only invoice lines carry none), for the depots where the card has a running total.
constexpr const char* kSourceOnHand =
    "SELECT H.KARTID, H.DEPOID, SUM(IIF(H.ISLEMTIPI = 0, 1, -1) * H.MIKTAR * H.BIRIM1KATSAYI), "
    "MAX(S.SERINOUSETIP) FROM STK_FIS_HAR H JOIN STOK S ON S.ID = H.KARTID AND S.KARTTIPI = 'S' "
    "WHERE H.FISTAR <= ? AND H.IPTAL = 0 AND H.USETRG = 1 AND NOT (H.BOLUMID = 12700 AND "
    "H.FISTIP = 50) AND EXISTS (SELECT 1 FROM STK_AYLIK A WHERE A.KARTID = H.KARTID AND "
    "A.DEPOID = H.DEPOID AND A.YIL = 0 AND A.AY = 0) GROUP BY H.KARTID, H.DEPOID";

// The opening lines of the transfer date, signed, with how many there are per card and depot.
constexpr const char* kOpeningLines =
    "SELECT KARTID, DEPOID, SUM(IIF(ISLEMTIPI = 0, 1, -1) * MIKTAR), COUNT(*) FROM STK_FIS_HAR "
    "WHERE BOLUMID = 11002 AND FISTIP = 10 AND FISTAR = ? GROUP BY KARTID, DEPOID";

constexpr const char* kOpeningValues =
    "SELECT KARTID, DEPOID, ISLEMTIPI, MIKTAR, FIYAT, TUTAR, KDVMATRAHI FROM STK_FIS_HAR "
    "WHERE BOLUMID = 11002 AND FISTIP = 10 AND FISTAR = ? ORDER BY KARTID, DEPOID";

struct Opening {
  Quantities quantities;
  int lines = 0;
  bool onePerCardAndDepot = true;
};

class StockBalancesDemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    demo::DemoOptions o;
    o.folder = dir_->Path().string();
    o.seed = 11;
    const fs::path data = DEVIR_TEST_DATA;
    o.blankCompany = (data / "company.fdb").string();
    o.blankIntegration = (data / "integration.fdb").string();
    demo_ = std::make_unique<demo::DemoResult>(demo::GenerateDemo(o));
  }
  static void TearDownTestSuite() {
    demo_.reset();
    dir_.reset();
  }

  static db::Date TransferDate() { return demo_->target.periodStart; }
  static db::Date CutOff() { return TransferDate().AddDays(-1); }

  // What the source held per card and depot: those a line is due for (quantity not 0; below 0
  // only when negatives are carried and the card does not require serial numbers in serial mode).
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
        q[{row[0].AsInt(), row[1].AsInt()}] = quantity;
      }
    }
    att.Close();
    return q;
  }

  static Opening ReadOpening(db::Transaction& tr) {
    Opening o;
    for (const auto& row : db::QueryAll(tr, kOpeningLines, {TransferDate()})) {
      o.quantities[{row[0].AsInt(), row[1].AsInt()}] = Fixed4::FromValue(row[2]);
      o.lines += row[3].AsInt();
      o.onePerCardAndDepot = o.onePerCardAndDepot && row[3].AsInt() == 1;
    }
    return o;
  }

  // Quantities of the opening lines against the source, with the first differences named.
  static void ExpectQuantities(const Quantities& expected, const Opening& opening) {
    EXPECT_TRUE(opening.onePerCardAndDepot);
    EXPECT_EQ(opening.quantities.size(), expected.size());
    int shown = 0;
    for (const auto& [key, q] : expected) {
      auto it = opening.quantities.find(key);
      const std::string found = it == opening.quantities.end() ? "none" : it->second.ToString();
      if (found != q.ToString() && shown++ < 10)
        ADD_FAILURE() << "card " << key.first << " depot " << key.second << ": on hand "
                      << q.ToString() << ", opening " << found;
    }
    for (const auto& [key, q] : opening.quantities)
      if (!expected.count(key) && shown++ < 10)
        ADD_FAILURE() << "card " << key.first << " depot " << key.second << ": opening "
                      << q.ToString() << " without stock";
    // The depots add up to the card.
    std::map<int, Fixed4> cardExpected, cardOpening;
    for (const auto& [key, q] : expected) cardExpected[key.first] += q;
    for (const auto& [key, q] : opening.quantities) cardOpening[key.first] += q;
    EXPECT_EQ(cardExpected.size(), cardOpening.size());
    for (const auto& [card, q] : cardExpected)
      EXPECT_EQ(cardOpening[card].ToString(), q.ToString()) << "card " << card;
  }

  // Each line's price and value are those of the calculation for its card and depot, and the
  // value is the quantity at that unit cost (within the rounding of the price to 4 decimals).
  static void ExpectValues(db::Transaction& target, const StockCostOptions& options) {
    db::Attachment att = db::Attachment::Open(demo_->source.file, ServerAccount());
    {
      db::Transaction source(att);
      StockCostCalculator calculator(source);
      int checked = 0, failures = 0;
      for (const auto& row : db::QueryAll(target, kOpeningValues, {TransferDate()})) {
        const int card = row[0].AsInt(), depot = row[1].AsInt();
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
        if (!ok && failures++ < 10)
          ADD_FAILURE() << "card " << card << " depot " << depot << ": " << quantity.ToString()
                        << " at " << price.ToString() << " = " << value.ToString()
                        << "; calculation " << wantPrice.ToString() << " = "
                        << wantValue.ToString();
      }
      EXPECT_GT(checked, 100);
    }
    att.Close();
  }

  static std::unique_ptr<TempDir> dir_;
  static std::unique_ptr<demo::DemoResult> demo_;
};

std::unique_ptr<TempDir> StockBalancesDemoTest::dir_;
std::unique_ptr<demo::DemoResult> StockBalancesDemoTest::demo_;

class HeadlessFrontEnd : public RunFrontEnd {
 public:
  bool ConfirmWarning() override { return true; }
  void ShowMismatchList(MismatchList&) override {}
  void ShowReport(const std::vector<std::string>&) override {}
  bool AskMaintenance(std::string_view) override { return false; }
  void ShowError(std::string_view message) override { error = message; }
  std::string error;
};

// The movement run as a user starts it: the copy of the source gets the opening vouchers (serial
// mode, cost per depot) with the options of the movements tree.
struct MovementCase {
  const char* name;
  const char* code;
  std::vector<std::pair<const char*, const char*>> options;  // path in the movements tree, value
  StockCostOptions cost;
};

void PrintTo(const MovementCase& c, std::ostream* out) { *out << c.name; }

class StockBalancesDemoMovementTest : public StockBalancesDemoTest,
                                      public ::testing::WithParamInterface<MovementCase> {};

TEST_P(StockBalancesDemoMovementTest, OpeningLinesHoldTheSourcesStock) {
  const MovementCase& c = GetParam();
  TransferRequest r;
  r.sourceCode = demo_->source.code;
  r.sourcePath = demo_->source.file;
  r.sourceCompanyName = demo_->source.name;
  r.sourceUser = demo::kAdmin.name;
  r.sourcePassword = demo::kAdmin.password;
  r.sourcePeriodStart = demo_->source.periodStart;
  r.newCompanyCode = c.code;
  r.transferDate = TransferDate();
  r.options.SetMovementRun(true);
  for (const auto& [path, value] : c.options)
    SetValueByPath(r.options.Trees().movements, path, value);

  RecordingReporter progress;
  progress.keepStates = false;
  HeadlessFrontEnd frontEnd;
  IntegrationDatabase companies = IntegrationDatabase::Connect(demo_->integration);
  TransferRunner runner(progress, frontEnd, StandardRunPhases());
  const RunResult result = runner.StartTransfer(r, companies);
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message << frontEnd.error;
  for (const std::string& line : result.reportLines)
    EXPECT_EQ(line.find("Stok Bakiyeleri"), std::string::npos) << line;

  const fs::path sourceFile = demo_->source.file;
  const std::string copy =
      (sourceFile.parent_path() / (c.code + sourceFile.extension().string())).string();
  ASSERT_TRUE(fs::exists(copy)) << copy;
  db::Attachment att = db::Attachment::Open(copy, ServerAccount());
  {
    db::Transaction tr(att);
    const Opening opening = ReadOpening(tr);
    ExpectQuantities(Expected(true, true), opening);
    ExpectValues(tr, c.cost);
    // Opening vouchers without lines are gone at the end of the run.
    EXPECT_EQ(tr.QueryValue("SELECT COUNT(*) FROM STK_FIS F WHERE BOLUMID = 11002 AND TIP = 10 "
                            "AND NOT EXISTS (SELECT 1 FROM STK_FIS_HAR H WHERE H.STKFISID = F.ID)")
                  .AsInt(),
              0);
  }
  att.Close();
}

StockCostOptions CostOptions(int16_t method, bool discounts, bool expenses, bool extra) {
  StockCostOptions o;
  o.method = method;
  o.discounts = discounts;
  o.expenses = expenses;
  o.extraExpenses = extra;
  return o;
}

INSTANTIATE_TEST_SUITE_P(
    Options, StockBalancesDemoMovementTest,
    ::testing::Values(
        MovementCase{"Defaults", "DEMOORT", {}, CostOptions(kAverageMethod, true, false, false)},
        MovementCase{"FifoWithExpenses",
                     "DEMOFIFO",
                     {{"Stok Kartları/Stok Maliyet Yöntemi", "Fifo"},
                      {"Stok Kartları/İskontolar Stok Maliyetinde", "Hesaplanmasın"},
                      {"Stok Kartları/Masraflar Stok Maliyetinde", "Hesaplansın"},
                      {"Stok Kartları/Ek Masraflar", "Hesaplansın"}},
                     CostOptions(kFifoMethod, false, true, true)}),
    [](const ::testing::TestParamInfo<MovementCase>& info) {
      return std::string(info.param.name);
    });

// Costing over all depots, which only a company without serial numbers may ask for: the routine
// run into a copy of the source with stock parameter "006" off. Each depot books its own quantity
// at the card's unit cost over all depots.
TEST_F(StockBalancesDemoTest, AllDepotsCostingBooksEachDepotsOwnQuantity) {
  const std::string target = dir_->File("all_depots.fdb");
  fs::copy_file(demo_->source.file, target, fs::copy_options::overwrite_existing);
  RecordingReporter progress;
  progress.keepStates = false;
  TransferContext ctx(progress);
  ctx.Old.Connect(demo_->source.file, ServerAccount());
  ctx.New.Connect(target, ServerAccount());
  ctx.CardsMode = false;
  ctx.TransferDate = TransferDate();
  ctx.LocalCurrencyId = 1;
  ctx.New.Transaction().Execute(
      "UPDATE PARAMETRE SET PARAMETRE = REPLACE(PARAMETRE, '006=1', '006=0') WHERE BOLUMID = "
      "11000");
  InstallStkFisDel22(ctx.New.Transaction());
  // A source whose serial parameter is off: read through the target as in a repeated run.
  ctx.MandatoryDone = true;
  OptionTree& tree = ctx.Options.Trees().movements;
  SetValueByPath(tree, "Stok Kartları/Depo Bazında Maliyetlendir", "Hayır");
  SetValueByPath(tree, "Stok Kartları/Stok Maliyet Yöntemi", "Fifo");
  TransferStockBalances(ctx, tree, tree.Row(1, 1), 'S');
  ctx.New.CommitRetaining();

  db::Transaction& tr = ctx.New.Transaction();
  ExpectQuantities(Expected(true, false), ReadOpening(tr));
  // Every line at the unit cost over all depots; the value of a depot's quantity at it.
  db::Transaction& source = ctx.Old.Transaction();
  StockCostCalculator calculator(source);
  StockCostOptions o;
  o.method = kFifoMethod;
  o.perDepot = false;
  int failures = 0;
  for (const auto& row : db::QueryAll(tr, kOpeningValues, {TransferDate()})) {
    if (row[2].AsInt() != 0) continue;
    const int card = row[0].AsInt(), depot = row[1].AsInt();
    const StockCostResult all = calculator.Calculate(card, -1, CutOff(), o);
    ASSERT_EQ(all.size(), 1u);
    const Fixed4 quantity = Fixed4::FromValue(row[3]);
    const Fixed4 value = Fixed4::FromValue(row[5]);
    const Fixed4 wantValue = ScaledRatio(all[0].costLocal, quantity, all[0].quantity);
    if ((Fixed4::FromValue(row[4]) != all[0].priceLocal || value != wantValue) && failures++ < 10)
      ADD_FAILURE() << "card " << card << " depot " << depot << ": " << quantity.ToString() << " = "
                    << value.ToString() << ", at the card's unit cost " << wantValue.ToString();
  }
  ctx.CloseConnections();
}

}  // namespace
}  // namespace devir::test
