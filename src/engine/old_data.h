// NULLs an old company database holds where the suite's own programs always write a value. Each
// kind is either carried by a stated rule (docs/old-data.md) or left out; either way the
// pre-flight check lists its rows before a run and the phase that reads them names them in the
// run's report ("Devir Raporu") with table, ID and card code. One query per kind serves both.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "engine/transfer_context.h"

namespace devir {

// The phase that reads a kind's rows and names them.
enum class NullPhase {
  kCurrentAccounts,  // movements and monthly totals of current accounts
  kOpenItems,        // ODEMETAHSILAT, when open items are carried
  kCash,
  kBank,
  kPosPending,
  kStock,
  kCheques,
  kPayroll,
  kFixedAssets,  // the depreciation entries a cards run copies with the assets
};

struct NullKind {
  NullPhase phase;
  std::string_view kind;  // the finding's kind ("Tarihsiz açık kalem", ...)
  bool leftOut;           // true: the run leaves the row out; false: a rule carries it
  std::string_view table;
  std::string_view rule;  // what the run does with such a row
  // Rows of the kind: ID, card code, card name, a detail; ":D" is the transfer date.
  std::string sql;
};

// Every kind, in the order the phases run.
std::span<const NullKind> NullKinds();

struct NullRow {
  const NullKind* kind;
  int64_t id = -1;
  std::string code, name, detail;
};

// A kind whose query the database refused (a customer's schema may lack a column).
struct NullScanFailure {
  const NullKind* kind;
  std::string message;
};

struct NullScan {
  std::vector<NullRow> rows;
  std::vector<NullScanFailure> failures;
};

// The rows of every kind of `phases` (of every phase when empty) in `source`.
NullScan FindNulls(db::Transaction& source, const db::Date& transferDate,
                   std::span<const NullPhase> phases = {});

// "<kind>: <TABLE> <ID>, kart <code>: <rule>".
std::string NullReportLine(const NullRow& row);

// The phase's rows added to the run's report lines, each line once per run; a kind the
// database refused leaves a warning.
void ReportNulls(TransferContext& ctx, NullPhase phase);

}  // namespace devir
