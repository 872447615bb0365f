// The chart of accounts (MUH_HESAP). With its option row "Muhasebe Hesap Kartları" at
// "Aktarılacak" the target's chart is replaced by the source's, accounts keeping their IDs,
// together with the statement layouts and voucher templates; every account reference of the
// target is reset and, for the card families that stay in the target, restored from the source.
// Otherwise the accounts are only linked by code (link table number "5").
#pragma once

#include "engine/transfer_context.h"

namespace devir {

// Runs inside MandatoryCards after the depots. False when the account loop failed. Errors of the
// copy's preparation (deletes, whole-table copies, resets) propagate.
bool TransferChartOfAccounts(TransferContext& ctx);

// Replaces the target's declaration definitions of a ledger kind (0 chart of accounts, 1
// small-business ledger) by the source's, translating KARTID through "5" or "100", and commits
// them. False when the copy failed: the error is noted in ctx.Out.Warnings, not in the report.
bool CopyDeclarations(TransferContext& ctx, int ledgerKind);

}  // namespace devir
