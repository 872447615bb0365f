/*
 * Runs built-in SQL scripts and single statements on a transaction, committing each with
 * retaining. The Try variants roll back with retaining and put the database's message in
 * `warnings` instead of throwing. The install and drop wrappers name a run's scripts, and
 * CreatedProcedures scans the script texts so that helper procedures left behind can be found and
 * dropped.
 */
#include "engine/helper_procedures.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "db/script.h"
#include "engine/run_report.h"
#include "engine/trigger_switch.h"
#include "shell/embedded_files.h"

namespace devir {

// The commit follows only a whole script; a throw leaves the script's earlier statements
// uncommitted in the transaction for the caller to deal with.
void RunStoredScript(db::Transaction& tr, std::string_view scriptName) {
  db::RunScript(tr, EmbeddedFileText(scriptName));
  tr.CommitRetaining();
}

// Only db::DbError is passed over; any other exception propagates without the rollback.
bool TryRunStoredScript(db::Transaction& tr, std::string_view scriptName,
                        std::vector<std::string>& warnings) {
  try {
    RunStoredScript(tr, scriptName);
    return true;
  } catch (const db::DbError& e) {
    tr.RollbackRetaining();  // nothing of a failed script is committed later by accident
    NoteIgnoredError(warnings, scriptName, e);
    return false;
  }
}

// A failing commit is caught here as well, so its statement is rolled back too.
bool TryExecute(db::Transaction& tr, std::string_view sql, std::vector<std::string>& warnings) {
  try {
    tr.Execute(std::string(sql));
    tr.CommitRetaining();
    return true;
  } catch (const db::DbError& e) {
    tr.RollbackRetaining();
    NoteIgnoredError(warnings, sql, e);
    return false;
  }
}

void InstallOdemeTahsilatSelect(db::Transaction& tr) {
  RunStoredScript(tr, scripts::kOdemeTahsilat);
}

void RemoveItemsWithoutOrigin(db::Transaction& tr) {
  RunStoredScript(tr, scripts::kHarOlmayanOdTahSil);
}

void InstallOdemeTahsilatSelectDelete(db::Transaction& tr) {
  RunStoredScript(tr, scripts::kOdemeDelete);
}

void InstallStkFisDel22(db::Transaction& tr) { RunStoredScript(tr, scripts::kStkHarDel); }

void RunOdemeTahsilatSelectDelete(Connection& target, const db::Date& transferDate,
                                  std::vector<std::string>& warnings) {
  {
    // The block ends before the drop; Restore comes after the commit, so the deletions are
    // committed while the triggers are still off.
    TriggerSwitch triggers(warnings);
    triggers.SwitchOff(target, TableTriggers(target.Transaction(), "ODEMETAHSILAT"));
    target.Transaction().Execute("execute procedure ODEMETAHSILAT_SELECT_DELETE(:DEVIRTARIHI)",
                                 {transferDate});
    target.CommitRetaining();
    triggers.Restore();
  }
  // A failure of this drop propagates, and the deletions stay committed.
  target.Transaction().Execute("drop procedure ODEMETAHSILAT_SELECT_DELETE");
  target.CommitRetaining();
}

bool DropOdemeTahsilatSelect(db::Transaction& tr, std::vector<std::string>& warnings) {
  return TryExecute(tr, "drop procedure ODEMETAHSILAT_SELECT;", warnings);
}

bool DropStkFisDel22(db::Transaction& target, std::vector<std::string>& warnings) {
  return TryExecute(target, "drop procedure STK_FIS_DEL22;", warnings);
}

bool RemoveEmptyOpeningStockVouchers(db::Transaction& target, std::vector<std::string>& warnings) {
  return TryExecute(target,
                    "DELETE FROM STK_FIS WHERE BOLUMID=11002 AND TIP=10 AND NOT exists (SELECT "
                    "FIRST 1 ID FROM STK_FIS_HAR WHERE STKFISID=STK_FIS.ID AND BOLUMID=11002 AND "
                    "FISTIP=10)",
                    warnings);
}

std::vector<std::string> CreatedProcedures(std::string_view script) {
  // Matches unquoted names only (letters, digits, _ and $), case-insensitively; static, so the
  // pattern is compiled once.
  static const std::regex create(R"(\bCREATE\s+(?:OR\s+ALTER\s+)?PROCEDURE\s+([A-Za-z0-9_$]+))",
                                 std::regex::icase);
  std::vector<std::string> names;
  const std::string text(script);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), create);
       it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1];
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A name created twice in one script, e.g. created and then altered, is listed once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

bool ProcedureExists(db::Transaction& tr, std::string_view name) {
  // A procedure counts as missing when the lookup yields null.
  return !tr.QueryValue("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                        {std::string(name)})
              .IsNull();
}

std::vector<std::string> LeftHelperProcedures(db::Transaction& tr) {
  std::vector<std::string> left;
  // Two scripts may create the same procedure, so names already found are skipped.
  for (const std::string_view script :
       {scripts::kOdemeTahsilat, scripts::kOdemeDelete, scripts::kStkHarDel,
        scripts::kHarOlmayanOdTahSil, scripts::kAylik, scripts::kAylikCari,
        scripts::kAylikCariToplu, scripts::kAylikKasa, scripts::kAylikKasaToplu, scripts::kAylikMuh,
        scripts::kAylikMuhToplu, scripts::kAylikStk, scripts::kAylikStkToplu,
        scripts::kCekSenetRisk, scripts::kAylik2_1, scripts::kAylik2_2})
    for (std::string& name : CreatedProcedures(EmbeddedFileText(script)))
      if (ProcedureExists(tr, name) && std::find(left.begin(), left.end(), name) == left.end())
        left.push_back(std::move(name));
  return left;
}

std::vector<std::string> DropLeftHelperProcedures(db::Transaction& tr) {
  std::vector<std::string> dropped;
  // The list is taken once, before the first drop.
  for (const std::string& name : LeftHelperProcedures(tr)) {
    tr.Execute("DROP PROCEDURE " + name);
    // Each drop is committed on its own, so when a later drop throws, the earlier ones stay done.
    tr.CommitRetaining();
    dropped.push_back(name);
  }
  return dropped;
}

}  // namespace devir
