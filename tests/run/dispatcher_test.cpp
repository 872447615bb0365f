// The dispatcher's steps: which run for which option values and flags, the parameter sections of
// step 33, the payroll step's commit or rollback, and the cheque movement dates of step 17.
#include "run/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "balances/opening_balances.h"
#include "cards/card_families.h"
#include "engine/run_messages.h"
#include "engine/transfer_context.h"
#include "options/option_tree.h"
#include "run/run_phases.h"
#include "shell/server_account.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

// Collects the number of every step in DispatchSteps for which StepRuns holds against this
// context. A std::set makes the comparison with the expected sets independent of order.
std::set<int> RunningSteps(const TransferContext& ctx) {
  std::set<int> steps;
  for (const DispatchStep& step : DispatchSteps())
    if (StepRuns(step, ctx)) steps.insert(step.number);
  return steps;
}

// Steps whose family always runs (matching only when its row is "Aktarılmayacak").
const std::set<int> kAlways = {2,  3,  4,  6,  7,  10, 12, 15, 18, 19, 20, 21, 22, 24,
                               25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};

// Takes the base set by value, so kAlways itself stays unchanged. For example, With(kAlways, {17})
// is the 27 always-running steps plus step 17.
std::set<int> With(std::set<int> steps, std::initializer_list<int> more) {
  steps.insert(more);
  return steps;
}
// Steps 1 to 38, minus those listed. AllBut({}) is all 38 steps, and AllBut({8}) is 37 of them.
std::set<int> AllBut(std::initializer_list<int> left) {
  std::set<int> steps;
  for (int n = 1; n <= 38; ++n)
    if (std::find(left.begin(), left.end(), n) == left.end()) steps.insert(n);
  return steps;
}

void Set(TransferContext& ctx, int top, int child, std::string_view value) {
  // Writes the value into the cards option tree at row (top, child); nothing else in the context
  // is touched.
  ctx.In.Options.Trees().cards.Row(top, child).value = value;
}
// Every top-level row and every balance row off, as unchecking both boxes and the POS row does.
void NothingChosen(TransferContext& ctx) {
  ctx.In.Options.ClickCards(false);
  ctx.In.Options.ClickBalances(false);
  // The POS row (top 7, child 2) is set on its own after the two clicks. "POS collections alone"
  // sets this same row back to kTransfer, which adds only step 14.
  Set(ctx, 7, 2, words::kNoTransfer);
}

// A named way of arranging a fresh context, and the exact set of steps that must then run.
struct ConditionCase {
  const char* name;
  std::function<void(TransferContext&)> arrange;
  std::set<int> expected;
};

TEST(DispatcherTest, StepsRunByTheirRowsAndFlags) {
  const std::vector<ConditionCase> cases = {
      {"defaults, nothing copied yet", [](TransferContext&) {}, AllBut({8})},
      {"nothing chosen: card families still match", NothingChosen, kAlways},
      {"nothing chosen but instalment bonds found",
       [](TransferContext& c) {
         NothingChosen(c);
         // This fact alone, with every row off, is enough to add step 17.
         c.Facts.InstallmentBondsFound = true;
       },
       With(kAlways, {17})},
      {"stock cards not carried, their balances are",
       [](TransferContext& c) {
         c.In.Options.ClickCards(false);
         // Only the card box is off, so steps 1, 5, 9, 11 and 13 still run on the balance rows.
         Set(c, 7, 2, words::kNoTransfer);
       },
       With(kAlways, {1, 5, 9, 11, 13})},
      {"only current-account cards chosen: price lists",
       [](TransferContext& c) {
         NothingChosen(c);
         c.Facts.CariCardsSelected = true;
       },
       With(kAlways, {8})},
      {"stock cards copied: price lists",
       [](TransferContext& c) { c.Facts.StockCardsCopied = true; }, AllBut({})},
      {"service cards copied: price lists",
       [](TransferContext& c) { c.Facts.ServiceCardsCopied = true; }, AllBut({})},
      {"one firm bond row starts the cheque movement step",
       [](TransferContext& c) {
         NothingChosen(c);
         // A single firm bond row at (11, 0) adds the same step 17 that found instalment bonds do.
         Set(c, 11, 0, words::kTransfer);
       },
       With(kAlways, {17})},
      {"ledger inventory needs its card row and its creation row",
       [](TransferContext& c) { Set(c, 16, 1, words::kNoCreate); }, AllBut({8, 23})},
      {"ledger inventory without its card row",
       [](TransferContext& c) { Set(c, 16, 0, words::kNoTransfer); }, AllBut({8, 23})},
      {"payroll and recipes follow their card rows",
       [](TransferContext& c) {
         Set(c, 12, 0, words::kNoTransfer);
         // Switching off rows (12, 0) and (4, 0) drops steps 16 and 27, besides the idle step 8.
         Set(c, 4, 0, words::kNoTransfer);
       },
       AllBut({8, 16, 27})},
      {"opening voucher not created", [](TransferContext& c) { Set(c, 1, 1, words::kNoCreate); },
       AllBut({1, 8})},
      {"POS collections alone",
       [](TransferContext& c) {
         NothingChosen(c);
         Set(c, 7, 2, words::kTransfer);
       },
       With(kAlways, {14})},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The reporter is declared before the context that takes it, so it is destroyed after the
    // context. Each case gets a new context, so one arrangement cannot leak into the next.
    RecordingReporter progress;
    TransferContext ctx(progress);
    c.arrange(ctx);
    EXPECT_EQ(RunningSteps(ctx), c.expected);
  }
}

TEST(DispatcherTest, StepsAreNumberedInTheirOrder) {
  int expected = 1;
  for (const DispatchStep& step : DispatchSteps()) EXPECT_EQ(step.number, expected++);
  // The counter ends at 39 only if there are exactly 38 steps numbered 1 to 38 with no gap, which
  // is the range AllBut assumes.
  EXPECT_EQ(expected, 39);
}

TEST(DispatcherTest, ParameterSectionsFollowTheEarlierRunAndTheChart) {
  struct Case {
    bool mandatoryDone, chartCopied;
    std::vector<int> expected;
  };
  // Without the earlier mandatory run, every section is copied whether or not the chart was
  // copied. After it, sections 10300 and 10302 come first only when the chart was copied, and
  // nothing is copied when it was not.
  const Case cases[] = {
      {false, false, {kAllParameterSections}},
      {false, true, {kAllParameterSections}},
      {true, true, {10300, 10302, kAllParameterSections}},
      {true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mandatory done " << c.mandatoryDone << ", chart copied " << c.chartCopied);
    EXPECT_EQ(ParameterSectionsToCopy(c.mandatoryDone, c.chartCopied), c.expected);
  }
}

// The two payroll passes as a test wants them to end.
bool firstPassSucceeds = true;
bool secondPassSucceeds = true;
std::vector<bool> passesRun;
// The cases show the step calls this with mainPass false first (row ID 100) and then with true
// (row ID 101). The globals decide which call fails.
bool FakePayrollPass(TransferContext& ctx, bool mainPass) {
  passesRun.push_back(mainPass);
  // A pass writes before it can fail: its rows must go with the rollback.
  ctx.TargetInsertQuery.Execute(
      "INSERT INTO PERS_PUANTAJ_AYLIK_DEVIR (ID, PERSONELID, YIL, AY) VALUES (?, 7, 2025, 12)",
      std::vector<db::Value>{mainPass ? 101 : 100});
  return mainPass ? secondPassSucceeds : firstPassSucceeds;
}

class PayrollStepTest : public EngineTest {};

TEST_F(PayrollStepTest, CommitsBothPassesOrRollsBackWithTheEmptying) {
  struct Case {
    const char* name;
    bool first, second;
    std::vector<bool> passes;
    std::vector<std::string> carried;  // IDs left in PERS_PUANTAJ_AYLIK_DEVIR, committed
    std::vector<std::string> report;
  };
  // Success leaves 100 and 101 and removes the seeded row 1. Either failure restores row 1 alone:
  // the emptying and any rows the passes wrote are undone together, and kPayrollNotCarried is
  // reported.
  const std::vector<Case> cases = {
      {"both passes succeed", true, true, {false, true}, {"100", "101"}, {}},
      {"first pass fails: no second",
       false,
       true,
       {false},
       {"1"},
       {std::string(run_text::kPayrollNotCarried)}},
      {"second pass fails",
       true,
       false,
       {false, true},
       {"1"},
       {std::string(run_text::kPayrollNotCarried)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is reset to a single committed row, ID 1, which a rollback must bring back.
    Target().Execute("DELETE FROM PERS_PUANTAJ_AYLIK_DEVIR");
    Target().Execute(
        "INSERT INTO PERS_PUANTAJ_AYLIK_DEVIR (ID, PERSONELID, YIL, AY) "
        "VALUES (1, 7, 2024, 12)");
    ctx.New.CommitRetaining();
    // The fixture's context is shared by all cases, so earlier report lines are cleared here.
    ctx.Out.ReportLines.clear();
    firstPassSucceeds = c.first;
    secondPassSucceeds = c.second;
    passesRun.clear();

    CarryCumulativePayroll(ctx, FakePayrollPass);

    EXPECT_EQ(passesRun, c.passes);
    EXPECT_EQ(ctx.Out.ReportLines, c.report);
    // A separate attachment sees only committed rows, so uncommitted writes of the step cannot
    // satisfy the check.
    db::Attachment other = db::Attachment::Open(targetPath, ServerAccount());
    std::vector<std::string> ids;
    {
      db::Transaction tr(other);
      for (const auto& row :
           db::QueryAll(tr, "SELECT ID FROM PERS_PUANTAJ_AYLIK_DEVIR ORDER BY ID"))
        ids.push_back(row[0].AsString());
    }
    other.Close();
    EXPECT_EQ(ids, c.carried);
  }
}

class ChequeMovementDatesTest : public EngineTest {};

TEST_F(ChequeMovementDatesTest, PayrollMovementsTakeThePayrollsDate) {
  Source().Execute("INSERT INTO CSB_KART (ID, ISLEMTARIHI) VALUES (5, '2025-03-10')");
  const char* insert =
      "INSERT INTO CSB_HAREKET (ID, CSKARTID, POZISYON, BORDROID, BORDROTARIHI, OWN_BOLUMID, "
      "OWN_FISTIP) VALUES (?, 1, 20, ?, '2025-01-01', ?, ?)";
  // ID, payroll, owner section, owner type
  const std::vector<std::vector<db::Value>> movements = {
      {1, 5, -1, -1},    // a payroll's movement: takes the payroll's date
      {2, -1, -1, -1},   // written by a transfer, no payroll
      {3, -2, -1, -1},   // an endorsement written by a transfer
      {4, 5, 13050, 1},  // owned by a voucher
  };
  for (const auto& movement : movements) Source().Execute(insert, movement);
  // The movements are committed so that the step reads them.
  ctx.Old.CommitRetaining();

  UpdateChequeMovementDates(ctx);

  // Only movement 1 takes card 5's 2025-03-10. Movement 4 has the same payroll but an owning
  // voucher section and type, so it keeps 2025-01-01, as do movements 2 and 3, whose payroll IDs
  // are negative.
  EXPECT_EQ(
      QueryRows(Source(), "SELECT ID, BORDROTARIHI FROM CSB_HAREKET ORDER BY ID"),
      (std::vector<std::string>{"1|2025-03-10", "2|2025-01-01", "3|2025-01-01", "4|2025-01-01"}));
  // Any trigger the step deactivates must be active again when it returns.
  EXPECT_EQ(Count(Source(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
  EXPECT_EQ(progress.State().info,
            std::string(run_text::kChequeMovementsLabel) + " Güncelleniyor...");
}

}  // namespace
}  // namespace devir::test
