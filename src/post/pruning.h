// The pruning of a movement run: what lies before the transfer date leaves the copied database,
// open orders, planned production and waybills invoiced later move onto the new period.
#pragma once

#include "engine/transfer_context.h"

namespace devir {

void PruneMovements(TransferContext& ctx);

}  // namespace devir
