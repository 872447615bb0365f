// What a run killed before its clean-up can leave in a company database (the LINKTABLE, the
// helper procedures, triggers it switched off, a file copy's backup mode, forced writes off, a
// table whose creation or drop was killed in its commit), how a run finds it, and
// `devir recover`, which puts it right.
#pragma once

#include <string>
#include <vector>

#include "db/database.h"

namespace devir {

// Left behind in a way that would make the next run go wrong. A run switches forced writes off
// only while its LINKTABLE exists, so the LINKTABLE also stands for forced writes left off.
struct RunTraces {
  bool linkTable = false;
  std::vector<std::string> switchedOffTriggers;  // as the trigger journal names them
  std::vector<std::string> helperProcedures;     // the run's own procedures still installed
  bool backupMode = false;
  bool journalWithoutPages = false;  // its drop was killed: unreadable, a backup fails on it

  bool Any() const {
    return linkTable || !switchedOffTriggers.empty() || !helperProcedures.empty() || backupMode ||
           journalWithoutPages;
  }
};
RunTraces FindRunTraces(db::Transaction& tr);

// What the traces are, in Turkish, for a message: "LINKTABLE (zorunlu yazma kapalı kalmış
// olabilir), kapatılmış tetikleyiciler: A, B, ..."; empty when there are none.
std::string DescribeRunTraces(const RunTraces& traces);

struct RecoveryReport {
  bool linkTableDropped = false;
  std::vector<std::string> proceduresDropped;
  std::vector<std::string> triggersReactivated;
  bool backupModeEnded = false;
  // What could not be put right, one line each in Turkish: the step, the database's message and
  // what to do about it. The other steps were still tried.
  std::vector<std::string> failures;
  bool leftTablePagesCleared = false;  // of a table creation killed in its commit
};

// The name a movement run's copy has until the run completed: "<file>.partial".
std::string PartialCopyName(const std::string& file);
// A movement run killed after registering its company and before its copy took the company's
// name: the company's file (on this computer) of the company at `path` (as FIRMA.PATH gives it)
// when that file is missing and the copy is there; empty otherwise, also for a database of
// another computer.
std::string FileAwaitingItsCopy(const std::string& path);
// Puts the copy in place when FileAwaitingItsCopy gives `file`. True when it did. Throws
// std::filesystem::filesystem_error when the rename fails.
bool PutCopyInPlace(const std::string& file);

// On the company database at `path`: switches forced writes on first, then the journaled
// triggers on again (dropping the journal, also one whose drop was killed), drops the run's helper
// procedures, ends a left backup mode, clears the pages of a killed table creation and drops a
// left LINKTABLE last. The LINKTABLE stands for forced writes left off, so it goes only once they
// are on: a recovery killed at any point leaves either nothing or what the next run refuses. A
// step that fails goes to `failures` and the others are still tried. The caller makes sure nobody
// else uses the database. Throws DbError when the database cannot be opened.
RecoveryReport RecoverCompanyDatabase(const std::string& path);

}  // namespace devir
