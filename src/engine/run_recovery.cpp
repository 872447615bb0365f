#include "engine/run_recovery.h"

#include <filesystem>

#include "db/services.h"
#include "engine/database_copy.h"
#include "engine/helper_procedures.h"
#include "engine/id_link_map.h"
#include "engine/trigger_switch.h"
#include "shell/server_account.h"

namespace devir {

RunTraces FindRunTraces(db::Transaction& tr) {
  RunTraces traces;
  traces.linkTable = IdLinkMap::LinkTableExists(tr);
  traces.switchedOffTriggers = JournaledTriggers(tr);
  traces.helperProcedures = LeftHelperProcedures(tr);
  traces.backupMode = InBackupMode(tr);
  return traces;
}

std::string PartialCopyName(const std::string& file) { return file + ".partial"; }

bool PutCopyInPlace(const std::string& file) {
  const std::string copy = PartialCopyName(file);
  if (std::filesystem::exists(file) || !std::filesystem::exists(copy)) return false;
  std::filesystem::rename(copy, file);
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
    tr.Commit();
    att.Close();
  }
  db::SetForcedWrites(path, true, ServerAccount());
  return report;
}

}  // namespace devir
