// The pre-flight check of a transfer: with the options of the run it would do, what the run
// would leave behind or get wrong, read from the source (and a cards run's target) without
// writing anything; then the rows per family and an estimate of the run's time. Plain data; the
// front ends present it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/value.h"
#include "engine/list_subject.h"
#include "options/transfer_options.h"

namespace devir {

enum class CheckSeverity {
  kWarning,   // the run goes through but the result needs a look
  kDataLoss,  // the run would leave something of the closing period behind
};
const char* CheckSeverityLabel(CheckSeverity s);  // "Uyarı", "Veri kaybı"

struct CheckFinding {
  CheckSeverity severity;
  std::string kind;  // what was found ("Dengesiz fiş", "Pasif kartta bakiye", ...)
  std::string code, name, detail;
  std::string text;  // what the run would do with it
};

struct CheckCount {
  std::string family;  // "Cari Kartları", "Cari Hareketleri", ...
  int64_t rows = 0;
};

struct CheckReport {
  db::Date transferDate;
  ListSubject subject;  // set by the caller, who knows the companies' codes
  bool movementRun = false;
  std::vector<CheckFinding> findings;
  std::vector<CheckCount> counts;
  // How the run would rebuild each total of the company it writes, one line per table.
  std::vector<std::string> rebuild;
  int estimatedSeconds = 0;
  // 0 nothing found, 1 warnings only, 2 findings that would lose data.
  int Status() const;
};

struct CheckSettings {
  db::Date transferDate;
  TransferOptions options;  // its kind of run and the tree in force
};

// Checks `source` (and for a cards run `target`, which may be null) without writing. Database
// errors propagate.
CheckReport CheckTransfer(db::Transaction& source, db::Transaction* target,
                          const CheckSettings& settings);

// Opens the databases with read-only snapshot transactions and checks them; `targetPath` empty
// for a movement run. What a run that did not finish left in either database comes first, as a
// finding that would lose data ("Yarıda kalmış devir"): the run would refuse it.
CheckReport CheckDatabases(const std::string& sourcePath, const std::string& targetPath,
                           const CheckSettings& settings);

// The report as text (UTF-8) and as ";"-separated CSV (code page 1254; the subject in its last
// columns when the report has one).
std::string CheckText(const CheckReport& report);
std::string CheckCsv(const CheckReport& report);

}  // namespace devir
