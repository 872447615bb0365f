// The cards run's dispatcher: every card and balance family in one fixed order, as one table of
// steps with the option row or flag that decides each. A family's cards come before anything
// that refers to them, and balances after their cards. Most card families always run (when their
// row is "Aktarılmayacak" they only match existing cards and record links); balance families and
// a few card families run only when their row asks for them.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace devir {

struct TransferContext;

struct DispatchStep {
  int number;
  std::string_view caption;                   // the deciding option row, or what the step carries
  bool (*condition)(const TransferContext&);  // nullptr: the step always runs
  void (*routine)(TransferContext&);
};

// The 38 steps in their order.
std::span<const DispatchStep> DispatchSteps();

// Whether a step runs now; conditions read the cards tree and the run's flags as they stand, so
// a flag set by an earlier step counts.
bool StepRuns(const DispatchStep& step, const TransferContext& ctx);

// Runs the steps in order. Nothing is caught here: a family reports its own failures into the
// report lines, and an error a family lets through ends the run.
void DispatchCardsAndBalances(TransferContext& ctx);

// The personnel payroll step: PERS_PUANTAJ_AYLIK_DEVIR emptied in the target, the carried months
// pass, then the cumulative pass only when the first succeeded. Both succeeded: the target is
// committed; otherwise the report gets "Personel Puantaj Bilgileri aktarılamadı!" and the target
// rolls back, the emptying included.
using PayrollPass = bool (*)(TransferContext& ctx, bool mainPass);
void CarryCumulativePayroll(TransferContext& ctx, PayrollPass pass);

// Sections the parameter step copies, in order (kAllParameterSections for all): all in a first
// run; 10300, 10302 and then all when the mandatory cards were carried before but the chart of
// accounts was copied again; none otherwise.
std::vector<int> ParameterSectionsToCopy(bool mandatoryDone, bool chartCopied);

}  // namespace devir
