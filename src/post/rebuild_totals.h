// The rebuild at the end of every run: current-account risks (open waybills, cheques and bonds),
// the monthly totals of bank, current account, cash, ledger and stock, and the delivered and
// pending quantities of order lines, all recomputed in the target by the stored scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace devir {

struct TransferContext;

// Section A (risks) and section B (monthly totals and orders), each under its own error guard:
// an error rolls back what the section did (retaining), shows "Hata" with the section's message
// and the run goes on. SIP_HAR_BU and SIP_HAR_AU are active again afterwards, also after an
// error. Uses ctx.New, ctx.TargetInsertQuery, ctx.TargetProc and ctx.Progress.
void RebuildTotalsAndRisks(TransferContext& ctx);

// A rebuild script with "DROP PROCEDURE <name>;" put in front for each procedure it creates that
// already exists in the target (left by an interrupted run), for this run only.
std::string GuardProcedureDrops(db::Transaction& target, std::string_view script);

}  // namespace devir
