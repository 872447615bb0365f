// The monthly totals as a company's own booking procedures give them, for tests to hold a
// rebuild against: every current-account, cash, ledger and stock line booked by its own call of
// the database's procedure, and the rows of every table the rebuild writes.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"
#include "engine/transfer_context.h"

namespace devir::test {

// Every table the rebuild writes, each row but its ID as "a|b|c", in key order.
using TotalsTables = std::vector<std::vector<std::string>>;
extern const char* const kTotalsTableQueries[6];
TotalsTables ReadTotalsTables(db::Transaction& tr);

// The whole monthly-totals section of a rebuild, with each line booked through the company's own
// procedure (the bank's three sources are the run's own either way), and the order scripts of
// the kind of run ctx.In.CardsMode says.
void RebuildTotalsPerLine(TransferContext& ctx);

}  // namespace devir::test
