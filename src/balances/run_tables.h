// The tables a run writes with the options it is started with: the card families' tables and
// their sub-records, filled from the source's rows, and the opening vouchers and audit rows the
// run writes with column lists of its own. The run's checks and the pre-flight check compare
// these tables in both databases before anything is written (engine/table_shape.h).
#pragma once

#include <vector>

#include "engine/table_shape.h"
#include "options/transfer_options.h"

namespace devir {

// `mandatoryDone`: the target carries the transfer mark of an earlier cards run, so the
// mandatory families insert nothing but currencies and depots.
std::vector<RunTable> RunTables(TransferOptions options, bool mandatoryDone);

}  // namespace devir
