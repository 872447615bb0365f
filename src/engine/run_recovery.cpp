/*
 * Finds and clears what a killed run leaves in a company database, and puts a movement run's copy
 * left under its ".partial" name in place. FindRunTraces only reads. DescribeRunTraces turns its
 * result into the Turkish fragment of the refusal message. RecoverCompanyDatabase first switches
 * forced writes on through a call by path, then opens its own attachment and runs each clean-up
 * step in one transaction. Each step is guarded: a failure rolls back to the last retained commit
 * and is recorded as a Turkish line with advice. The LINKTABLE step runs last, and only when
 * forced writes were switched on.
 */
#include "engine/run_recovery.h"

#include <filesystem>
#include <functional>

#include "db/services.h"
#include "engine/database_copy.h"
#include "engine/helper_procedures.h"
#include "engine/id_link_map.h"
#include "engine/kill_safe_tables.h"
#include "engine/test_pause.h"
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
  // True only for the kWithoutPages state of the trigger journal table, not for a journal that is
  // merely present.
  traces.journalWithoutPages = StateOfTable(tr, kTriggerJournalTable) == TableState::kWithoutPages;
  return traces;
}

std::string PartialCopyName(const std::string& file) { return file + ".partial"; }

namespace {

bool CopyAwaitsItsPlace(const std::string& file) {
  // When both the file and the partial copy exist this is false, so the finished file is never
  // overwritten.
  return !PathExists(file) && PathExists(PartialCopyName(file));
}

}  // namespace

std::string FileAwaitingItsCopy(const std::string& path) {
  std::string file;
  try {
    file = NativeDatabasePath(path, ComputerName());
  } catch (const std::runtime_error&) {
    // The runtime_error from NativeDatabasePath becomes an empty result, the same as "nothing
    // awaits".
    return {};  // a path that does not decode or lies on another computer
  }
  return CopyAwaitsItsPlace(file) ? file : std::string();
}

bool PutCopyInPlace(const std::string& file) {
  if (!CopyAwaitsItsPlace(file)) return false;
  // The check just before this ensures the partial copy exists and the target does not; a rename
  // failure propagates as filesystem_error.
  std::filesystem::rename(PartialCopyName(file), file);
  return true;
}

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  // Separates names with ", ", so an empty list gives an empty string.
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string Reason(const std::exception& e) { return db::OneLine(e.what()); }

// The company's own objects that use `name` (a procedure cannot be dropped while they do).
std::vector<std::string> DependentsOf(db::Transaction& tr, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& row :
       db::QueryAll(tr,
                    "SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME) FROM RDB$DEPENDENCIES WHERE "
                    "RDB$DEPENDED_ON_NAME = ? ORDER BY 1",
                    {name}))
    names.push_back(row[0].AsString());
  return names;
}

constexpr const char* kTryAgain =
    " Veri tabanını kullanan başka bir bağlantı kalmadığından emin olup komutu yeniden "
    "çalıştırın.";

}  // namespace

std::string DescribeRunTraces(const RunTraces& traces) {
  std::vector<std::string> parts;
  if (traces.linkTable) parts.push_back("LINKTABLE (zorunlu yazma kapalı kalmış olabilir)");
  if (!traces.switchedOffTriggers.empty())
    parts.push_back("kapatılmış tetikleyiciler: " + Joined(traces.switchedOffTriggers));
  if (!traces.helperProcedures.empty())
    parts.push_back("yardımcı prosedürler: " + Joined(traces.helperProcedures));
  if (traces.backupMode) parts.push_back("yedekleme kilidi");
  std::string text;
  // journalWithoutPages is not described, so traces holding only that give an empty text even
  // though Any() is true.
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

RecoveryReport RecoverCompanyDatabase(const std::string& path) {
  RecoveryReport report;
  bool forcedWritesOn = false;
  try {
    db::SetForcedWrites(path, true, ServerAccount());
    // This stays false when the call throws, which keeps the LINKTABLE step below from running.
    forcedWritesOn = true;
    PauseForTestsAt(kPauseRecoveryForcedWritesOn);
  } catch (const std::exception& e) {
    report.failures.push_back(
        "zorunlu yazma (forced writes) açılamadı: " + Reason(e) +
        " Sunucu hesabının yönetici yetkisi olmalı; 'gfix -write sync " + path +
        "' ile de açılabilir. LINKTABLE, zorunlu yazmanın kapalı olduğunu gösterdiği için "
        "yerinde bırakıldı.");
  }
  // Not guarded: a failure to open propagates, and the failures gathered so far are lost with the
  // report.
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    // Each step on its own: what one cannot do does not keep the others from being done.
    auto step = [&](const std::function<void()>& work,
                    const std::function<std::string(const std::exception&)>& failure) {
      try {
        work();
      } catch (const std::exception& e) {
        // Undoes what the failed step left uncommitted while keeping the transaction open for the
        // next steps; work already committed with CommitRetaining stays.
        tr.RollbackRetaining();
        report.failures.push_back(failure(e));
      }
    };
    // The journal is read before the step so the failure message can name the triggers.
    const std::vector<std::string> journaled = JournaledTriggers(tr);
    step([&] { report.triggersReactivated = ReactivateJournaledTriggers(tr); },
         [&](const std::exception& e) {
           return "kapatılmış tetikleyiciler (" + Joined(journaled) +
                  ") yeniden etkinleştirilemedi: " + Reason(e) +
                  " Etkinleşmeyen tetikleyiciyi düzeltip komutu yeniden çalıştırın; o zamana "
                  "kadar günlükte kalır ve devir bu veri tabanını reddeder.";
         });
    for (const std::string& name : LeftHelperProcedures(tr))
      step(
          [&] {
            tr.Execute("DROP PROCEDURE " + name);
            // Each drop is committed on its own, so a later drop's rollback cannot undo it, and
            // proceduresDropped lists only committed drops.
            tr.CommitRetaining();
            report.proceduresDropped.push_back(name);
          },
          [&](const std::exception& e) {
            // Runs after the rollback. With no dependents the failure is taken to be a concurrent
            // use, and the user is told to retry.
            const std::vector<std::string> users = DependentsOf(tr, name);
            std::string text = "yardımcı prosedür " + name + " kaldırılamadı: " + Reason(e);
            if (users.empty()) return text + kTryAgain;
            return text + " Onu kullanan nesneler: " + Joined(users) + ". Bunları kaldırın ya da " +
                   name +
                   " prosedürünü kullanmayacak biçimde değiştirin, sonra komutu yeniden "
                   "çalıştırın.";
          });
    step([&] { report.backupModeEnded = EndLeftBackupMode(tr); },
         [&](const std::exception& e) {
           return "yedekleme kilidi kaldırılamadı: " + Reason(e) + kTryAgain;
         });
    step([&] { report.leftTablePagesCleared = ClearLeftTablePages(tr); },
         [&](const std::exception& e) {
           return "yarıda kalan tablo oluşturmasının sayfaları temizlenemedi: " + Reason(e) +
                  kTryAgain;
         });
    // When forced writes could not be switched on, the LINKTABLE stays, as the failure line
    // recorded earlier explains.
    if (forcedWritesOn)
      step([&] { report.linkTableDropped = IdLinkMap::DropLeftLinkTable(tr); },
           [&](const std::exception& e) {
             return "LINKTABLE kaldırılamadı: " + Reason(e) + kTryAgain;
           });
    // Makes the last step's work and any earlier uncommitted work lasting before the pause point
    // and close.
    tr.Commit();
    PauseForTestsAt(kPauseRecoveryCommitted);
  }
  att.Close();
  return report;
}

}  // namespace devir
