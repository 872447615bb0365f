// The phases of both kinds of run in their fixed order, and the steps both kinds share. A cards
// run carries the mandatory cards, marks the target, dispatches the card and balance families and
// carries user settings; a movement run turns a copy of the source into the new period. This is
// the one place that names every family: the run of the engine is handed these phases.
#pragma once

#include "run/transfer_run.h"

namespace devir {

struct TransferContext;

// The phases of a real run: RunCardsPhases, RunMovementPhases, the rebuild of totals and risks,
// and UpdateChequeMovementDates on the source before a movement run's copy.
RunPhases StandardRunPhases();

// The stages (ProgressReporter::NextStage) the phases of a run with `options` begin: a cards run
// one for the mandatory cards, one per dispatcher step whether or not it finds work, one for the
// user settings when chosen; a movement run a fixed number.
int RunStages(const TransferOptions& options);

// Cards run: LocalCurrencyId from the target when the mandatory cards were carried before, the
// mandatory cards, the transfer mark "1000", the dispatcher, and user settings when chosen.
void RunCardsPhases(TransferContext& ctx);

// Movement run (its source's cheque movement dates were set before the copy): the local
// currency, the instalment-bond test, the removal
// of closed items, cheques and bonds, pruning, the opening vouchers and balances of every ledger,
// the orphaned instalments deleted and ODEMETAHSILAT_SELECT dropped from the target.
void RunMovementPhases(TransferContext& ctx);

// On the source: every cheque or bond movement of a payroll takes the payroll's date.
void UpdateChequeMovementDates(TransferContext& ctx);

// The target's instalments whose invoice or current-account voucher is gone, each deletion
// counted as a step.
void DeleteOrphanedInstalments(TransferContext& ctx);

}  // namespace devir
