// How each monthly-totals table of a company is rebuilt. The company's own procedures book one
// movement into its totals (CARI_AYLIK_INSUPD and the others); summing the movements in one pass
// gives the same rows only where those procedures, and what they call, are the versions the pass
// was proved equal to. Anywhere else the rebuild books every line through the company's own
// procedure, inside the database.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace devir {

struct TotalsRebuild {
  std::string table;      // "CARI_AYLIK"
  std::string procedure;  // the booking procedure, "CARI_AYLIK_INSUPD"
  bool setWise = false;   // summed in one pass; else one call of `procedure` per line
  std::string why;        // what differs from the known versions, when not set-wise
  // What stops the rebuild of this table (the booking procedure missing, or taking other
  // parameters than the rebuild passes); empty when it can run.
  std::string problem;
  std::string_view script;  // the built-in script that rebuilds the table this way
};

// The ways for the current-account, cash, ledger and stock totals of `target`, in the order the
// rebuild takes them.
std::vector<TotalsRebuild> PlanTotalsRebuild(db::Transaction& target);

// The booking procedures of the tables always rebuilt through the company's own procedure (bank
// totals, risks), with what stops them, if anything; in the same form.
std::vector<TotalsRebuild> OwnProcedureTotals(db::Transaction& target);

// What differs in `target` from the known booking of the monthly totals `table` (CARI_AYLIK,
// KASA_AYLIK, MUH_AYLIK, STK_AYLIK or BANKA_AYLIK): its booking procedure, what that calls, the
// table's columns and triggers; empty when nothing does and the totals are what the known
// booking makes of the lines.
std::string BookingDifference(db::Transaction& target, std::string_view table);

// One line for the run's report or the pre-flight check: the table and the way.
std::string TotalsRebuildText(const TotalsRebuild& way, bool done);

}  // namespace devir
