// One transfer as the start button runs it: the checks with their messages; for a movement run
// the copy of the source file and the registration of the new company; exclusive use and schema
// version of both databases; preparation (forced writes off, LINKTABLE, parameters, helper
// procedures); the phases of either kind; finishing (helper drops, the rebuild, the target's
// FIRMA row, "Tamamlandı!"); and the clean-up that restores both databases, also after an error.
// The front end answers the run's questions through RunFrontEnd and shows progress and message
// boxes through the ProgressReporter.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/value.h"
#include "engine/mismatch_list.h"
#include "engine/table_shape.h"
#include "options/transfer_options.h"

namespace devir {

class ProgressReporter;
class IntegrationDatabase;
class CompanySelection;
struct TransferContext;

// The choices a run starts from. The kind of run is options.movementRun() (cbHareketler).
struct TransferRequest {
  // The source company as the selection signed in to it. Paths are as FIRMA.PATH gives them
  // (decoded): a local file opens embedded, "host:path" goes through that host's server.
  std::string sourceCode;
  std::string sourcePath;
  std::string sourceCompanyName;
  int sourceHidden = 0;
  std::string sourceUser, sourcePassword;
  db::Date sourcePeriodStart;
  // A cards run's target company.
  std::string targetCode, targetPath, targetUser, targetPassword;
  int targetUserId = -1;
  // A movement run's new company code, and its name (empty: the source's name).
  std::string newCompanyCode;
  std::string newCompanyName;
  db::Date transferDate;
  TransferOptions options;
  std::filesystem::path programFolder;  // where "Bakim.Exe" is looked for; empty: nowhere
};

// The request of what a selection holds.
TransferRequest MakeTransferRequest(const CompanySelection& selection,
                                    const TransferOptions& options,
                                    std::filesystem::path programFolder);

// What a run asks of the window or the command line besides progress and message boxes.
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  // The warning window "Uyarı" (run_text::kWarningFirstBlock and kWarningSecondBlock): true for
  // "Devam", false for "Vazgeç" or closing it.
  virtual bool ConfirmWarning() = 0;
  // A failed check clears a selection, so that the user has to pick again.
  virtual void ClearSourceSelection() {}
  virtual void ClearTargetSelection() {}
  virtual void ClearNewCompanyCode() {}
  // A movement run registered its company: the company lists were read again.
  virtual void CompanyListChanged() {}
  // The run became active (window disabled, wait cursor) or stopped being active.
  virtual void SetRunActive(bool active) {}
  // The end of a run: the mismatched-balance list (only when it has rows) and the report lines
  // (only when there are some), each shown modally.
  virtual void ShowMismatchList(MismatchList& list) = 0;
  virtual void ShowReport(const std::vector<std::string>& lines) = 0;
  // The Yes/No question before the maintenance program (run_text::kMaintenanceQuestion).
  virtual bool AskMaintenance(std::string_view question) = 0;
  // Called while the maintenance program runs; false stops waiting for it (program closing).
  virtual bool KeepWaiting() { return true; }
  // The error that ended a run, as the application's standard error box shows it.
  virtual void ShowError(std::string_view message) = 0;
  // The end of a run stopped at the user's request, after its clean-up (run_stop.h).
  virtual void ShowStopped(std::string_view message) { ShowError(message); }
};

enum class RunOutcome {
  kRefused,    // a check failed; its message was shown
  kCancelled,  // "Vazgeç" in the warning window
  kCompleted,  // "Tamamlandı!"
  kFailed,     // an error ended the run (after the clean-up when the run was under way)
  kStopped,    // stopped at the user's request ("İptal", Ctrl-C), after the clean-up
};

struct RunResult {
  RunOutcome outcome = RunOutcome::kRefused;
  std::string message;  // the refusal or the error
  long errorCode = 0;   // the database's code of the error, when it came from the database
  std::vector<std::string> reportLines;  // "Devir Raporu"
  std::vector<std::string> notes;        // how the run did what it may do more than one way
  // What could not be put back (a trigger, forced writes, the LINKTABLE), also shown as "Uyarı".
  std::vector<std::string> warnings;
  int newCompanyId = -1;  // FIRMA.ID registered by a movement run
  // How long the run worked, from its start after the warning to its end ("Tamamlandı!  2 dk
  // 05 sn"); -1 when it never started.
  int durationSeconds = -1;
  // Rows written per family, in the order the families ran.
  std::vector<std::pair<std::string, int>> carried;
};

// The phases a prepared run goes through: the work of either kind, and the rebuild of totals and
// risks that finishes both. The families live above the engine, so the front ends hand these in
// (StandardRunPhases of run/run_phases.h); a test may put its own in.
struct RunPhases {
  std::function<void(TransferContext&)> cards;
  std::function<void(TransferContext&)> movement;
  std::function<void(TransferContext&)> rebuild;
  // A movement run's writes to the source that its copy is to hold too, made before the copy:
  // so the copy is the same whether or not an earlier run was killed after making them.
  std::function<void(TransferContext&)> movementSourceBeforeCopy;
  // The tables the run will write with these options (and whether the target carries the mark
  // of an earlier cards run), which its checks compare in both databases before anything is
  // written (none: no such checks).
  std::function<std::vector<RunTable>(const TransferOptions&, bool mandatoryDone)> tables;
  // How many times `cards` or `movement` with these options calls ProgressReporter::NextStage,
  // whatever the data: the overall bar's total is known before the run writes anything. None:
  // the bar's total follows the steps as they start.
  std::function<int(const TransferOptions&)> stages;
};

// Runs transfers one after another, keeping what lasts between runs: the single-currency check
// and the mismatched-balance list.
class TransferRunner {
 public:
  TransferRunner(ProgressReporter& progress, RunFrontEnd& frontEnd, RunPhases phases)
      : progress_(progress), frontEnd_(frontEnd), phases_(std::move(phases)) {}

  // Runs one transfer. `integration` is the company list (listed companies are searched for a
  // movement run's code, which is registered there). Never throws: every outcome is returned.
  RunResult StartTransfer(const TransferRequest& request, IntegrationDatabase& integration);

  TransferRunner(const TransferRunner&) = delete;
  TransferRunner& operator=(const TransferRunner&) = delete;

  // The mismatched-balance list of the last run: the runner's own, or from the next run on the
  // one given here (the window's), which must outlive the runner.
  MismatchList& Mismatches() { return *mismatches_; }
  void UseMismatchList(MismatchList& list) { mismatches_ = &list; }
  // Once a run made it true it stays so for the life of the runner.
  bool SingleCurrencyCheck() const { return singleCurrencyCheck_; }

 private:
  friend class TransferRun;
  ProgressReporter& progress_;
  RunFrontEnd& frontEnd_;
  RunPhases phases_;
  bool singleCurrencyCheck_ = false;
  MismatchList ownMismatches_;
  MismatchList* mismatches_ = &ownMismatches_;
};

}  // namespace devir
