// The tie-out offered at the end of `devir transfer` (--tieout FILE).
#pragma once

#include <string>

#include "run/transfer_run.h"

namespace devir::cli {

// Ties out the source of a completed run against its target (a movement run's new company found
// in the integration database `integrationName`), writes the report's text to `file` and prints
// a one-line summary. Returns whether nothing differs.
bool TieOutAfterRun(const TransferRequest& request, const std::string& integrationName,
                    const std::string& file);

}  // namespace devir::cli
