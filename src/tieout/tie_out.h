// The tie-out of a transfer: first what an unfinished run left in either database; then for each
// sub-ledger the source's closing position summed here from its own movement lines, set against
// what the target opens with; then the target's monthly totals against what its own movement
// lines book. Both databases are only read (snapshot read-only transactions). The result is
// plain data; the front ends present it.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"
#include "db/value.h"
#include "engine/list_subject.h"
#include "options/transfer_options.h"

namespace devir {

enum class Ledger { kGeneralLedger, kCurrentAccounts, kCash, kBank, kStock, kPapers };
const char* LedgerLabel(Ledger ledger);  // "Muhasebe", "Cari", "Kasa", "Banka", "Stok", "Çek/Senet"

// One figure of one card that does not tie out.
struct TieOutDifference {
  Ledger ledger;
  std::string code,
      name;            // the card (account, cash box, bank account, stock card; a paper's party)
  std::string detail;  // currency and branch, depot, or kind and position
  // "Bakiye", "Tutar", "Yerel Tutar", "Miktar", "Değer", "Adet", "Kalan" (left to collect)
  std::string measure;
  db::Decimal source, target;  // at 4 decimals
  db::Decimal Difference() const { return {target.units - source.units, 4}; }
};

// A position left out of the comparison by rule, with the reason.
struct TieOutExclusion {
  Ledger ledger;
  std::string code, name, detail;
  std::string measure;
  db::Decimal amount;  // the source's figure left out, at 4 decimals
  std::string reason;
};

// What was compared per sub-ledger.
struct TieOutLedgerSummary {
  Ledger ledger;
  int positions = 0;    // source and target positions compared
  int differences = 0;  // figures that differ
  int exclusions = 0;
  bool skipped = false;  // left out as a whole (its option row), the reason in `exclusions`
  std::string why;       // monthly totals left out: what differs from the known booking
};

struct TieOutReport {
  db::Date transferDate;
  ListSubject subject;  // set by the caller, who knows the companies' codes
  // What a run that did not finish left in either database (its LINKTABLE, triggers it switched
  // off, its helper procedures, a copy's backup mode), one line per database naming it: the
  // figures of such a run say nothing until it is recovered and run again.
  std::vector<std::string> leftovers;
  std::vector<TieOutLedgerSummary> ledgers;
  std::vector<TieOutDifference> differences;
  std::vector<TieOutExclusion> exclusions;
  // The target's monthly totals (period rows) per ledger against what its movement lines book:
  // `source` is the lines' sum, `target` the totals'.
  std::vector<TieOutLedgerSummary> totals;
  std::vector<TieOutDifference> totalsDifferences;
  bool Clean() const {
    return leftovers.empty() && differences.empty() && totalsDifferences.empty();
  }
};

struct TieOutSettings {
  db::Date transferDate;  // the first day of the new period
  // The options of the run: the cards tree for a cards run, the movements tree for a movement run.
  TransferOptions options;
  // How the report names the two databases (TieOutDatabases: their paths).
  std::string sourceName = "Kaynak firma", targetName = "Hedef firma";
};

// What a run that did not finish left in the database `tr`, as a line naming it by `name`; empty
// when nothing.
std::string RunLeftovers(db::Transaction& tr, const std::string& name);

// Ties out `source` (the closing period) against `target` (the new one). Reads only; database
// errors propagate.
TieOutReport TieOut(db::Transaction& source, db::Transaction& target,
                    const TieOutSettings& settings);

// The server account for the reports: attachments that collect no garbage, so that reading
// changes no record pages.
db::ConnectParams ReaderAccount();

// Opens both databases (paths as FIRMA.PATH gives them, decoded) with read-only snapshot
// transactions and ties them out.
TieOutReport TieOutDatabases(const std::string& sourcePath, const std::string& targetPath,
                             const TieOutSettings& settings);

// The report as text for a terminal or a file (UTF-8), as ";"-separated CSV (code page 1254, as
// the mismatched-balance list, with the subject in its last columns when the report has one) and
// as JSON (UTF-8).
std::string TieOutText(const TieOutReport& report);
std::string TieOutCsv(const TieOutReport& report);
std::string TieOutJson(const TieOutReport& report);
// Writes `text` to `file` as it is, whole or not at all; throws std::runtime_error naming the
// file when it cannot.
void WriteTieOutFile(const std::string& file, const std::string& text);

}  // namespace devir
