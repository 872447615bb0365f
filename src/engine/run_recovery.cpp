#include "engine/run_recovery.h"

#include <filesystem>

#include "db/services.h"
#include "engine/database_copy.h"
#include "engine/helper_procedures.h"
#include "engine/id_link_map.h"
#include "engine/kill_safe_tables.h"
#include "engine/trigger_switch.h"
#include "shell/server_account.h"
#include "shell/server_path.h"

namespace devir {

RunTraces FindRunTraces(db::Transaction& tr) {
  RunTraces traces;
  traces.linkTable = IdLinkMap::LinkTableExists(tr);
  traces.switchedOffTriggers = JournaledTriggers(tr);
  traces.helperProcedures = LeftHelperProcedures(tr);
  traces.backupMode = InBackupMode(tr);
  traces.journalWithoutPages = StateOfTable(tr, kTriggerJournalTable) == TableState::kWithoutPages;
  return traces;
}

std::string PartialCopyName(const std::string& file) { return file + ".partial"; }

namespace {

bool CopyAwaitsItsPlace(const std::string& file) {
  return !PathExists(file) && PathExists(PartialCopyName(file));
}

}  // namespace

std::string FileAwaitingItsCopy(const std::string& path) {
  std::string file;
  try {
    file = NativeDatabasePath(path, ComputerName());
  } catch (const std::runtime_error&) {
    return {};  // a path that does not decode or lies on another computer
  }
  return CopyAwaitsItsPlace(file) ? file : std::string();
}

bool PutCopyInPlace(const std::string& file) {
  if (!CopyAwaitsItsPlace(file)) return false;
  std::filesystem::rename(PartialCopyName(file), file);
  return true;
}

RecoveryReport RecoverCompanyDatabase(const std::string& path) {
  RecoveryReport report;
  {
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    db::Transaction tr(att);
    report.linkTableDropped = IdLinkMap::DropLeftLinkTable(tr);
    report.proceduresDropped = DropLeftHelperProcedures(tr);
    report.triggersReactivated = ReactivateJournaledTriggers(tr);
    report.backupModeEnded = EndLeftBackupMode(tr);
    report.leftTablePagesCleared = ClearLeftTablePages(tr);
    tr.Commit();
    att.Close();
  }
  db::SetForcedWrites(path, true, ServerAccount());
  return report;
}

}  // namespace devir
