/*
 * Runs one press of the start button from request to report. Validate fills the context from the
 * request, and for a movement run copies the source file beside itself and registers the copy as a
 * new company. It then connects both databases and refuses when a database is in use, has the
 * wrong version, holds traces of a killed run, or has unbilled prepaid orders. Prepare switches
 * forced writes off, creates the link table and sizes the bars; then the movement or cards phases
 * run and Finish writes the target's FIRMA row. CleanUp runs after every end that passed Validate,
 * and the `prepared_`, `forcedWritesOff_`, `linkTableCreated_` and `active_` flags tell it what to
 * put back.
 */
#include "engine/transfer_run.h"

#include <ctime>
#include <functional>

#include "db/services.h"
#include "engine/database_copy.h"
#include "engine/exclusive_use.h"
#include "engine/helper_procedures.h"
#include "engine/maintenance_program.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "engine/test_pause.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "shell/company_parameters.h"
#include "shell/company_selection.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/server_path.h"
#include "shell/suite_cipher.h"

namespace devir {
namespace {

// The key of the target's transfer mark: Prepare sets MandatoryDone only when the mark reads "1".
inline constexpr std::string_view kTransferMarkKey = "1000";

// "C:\DATA\" of "C:\DATA\X.FDB", "host:/data/" of "host:/data/x.fdb": up to the last separator.
std::string FolderPart(std::string_view path) {
  // Both separators are searched so local and server paths work; with no separator the folder is
  // empty, and the new file's path is then just the code and the extension.
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// ".FDB" of "C:\DATA\X.FDB"; "" when the file name has no extension.
std::string ExtensionPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder name: "C:\D.X\FILE" gives "".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot));
}

std::string Trim(std::string_view text) {
  // Only blanks and tabs are trimmed; an all-blank text becomes empty, and CopyAndRegister refuses
  // an empty code.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string TimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local copy rather than a shared static buffer.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// Rounds up to whole mebibytes for the copy's progress bar: 1 byte gives 1, 1048576 gives 1,
// 1048577 gives 2.
int MiB(uint64_t bytes) { return static_cast<int>((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

TransferRequest MakeTransferRequest(const CompanySelection& selection,
                                    const TransferOptions& options,
                                    std::filesystem::path programFolder) {
  TransferRequest r;
  r.sourceCode = selection.Source().selector;
  r.sourcePath = selection.Source().path;
  r.sourceCompanyName = selection.SourceCompanyName();
  r.sourceHidden = selection.SourceHidden();
  r.sourceUser = selection.Source().user;
  r.sourcePassword = selection.Source().password;
  // An unknown period start lets every date pass, as the date check has nothing to hold to.
  r.sourcePeriodStart = selection.SourcePeriodStart().value_or(db::Date{});
  r.targetCode = selection.Target().selector;
  r.targetPath = selection.Target().path;
  r.targetUser = selection.Target().user;
  r.targetPassword = selection.Target().password;
  r.targetUserId = selection.TargetUserId();
  r.newCompanyCode = selection.NewCompanyCode();
  r.transferDate = selection.TransferDate();
  r.options = options;
  r.programFolder = std::move(programFolder);
  return r;
}

// One press of the start button.
class TransferRun {
 public:
  // The context reports through the runner's progress reporter, and its mismatch list is the
  // runner's, so the front end shows the rows the balance phases add.
  TransferRun(TransferRunner& runner, const TransferRequest& request,
              IntegrationDatabase& integration)
      : runner_(runner),
        progress_(runner.progress_),
        frontEnd_(runner.frontEnd_),
        request_(request),
        integration_(integration),
        ctx_(runner.progress_) {
    ctx_.Mismatches = &runner.Mismatches();
  }

  RunResult Execute();

 private:
  bool Validate();
  bool CopyAndRegister();
  bool Register(const std::string& folder, const std::string& code, const std::string& ext);
  bool Connect(Connection& connection, const std::string& path, void (RunFrontEnd::*clear)());
  bool FreeOfTraces(db::Transaction& tr, std::string_view code);
  void Prepare();
  void Finish();
  void WriteTargetFirmaRow();
  void CleanUp();
  void ReactivateJournaledTriggersOn(const std::string& path);
  void OfferMaintenance();
  bool Refuse(std::string_view caption, std::string_view text);
  // Runs a clean-up step; what fails is kept as a warning and the clean-up goes on.
  void Attempt(std::string_view what, const std::function<void()>& step);
  void Fail(const std::exception& error);

  bool MovementRun() const { return ctx_.Options.MovementRun(); }

  TransferRunner& runner_;
  ProgressReporter& progress_;
  RunFrontEnd& frontEnd_;
  const TransferRequest& request_;
  IntegrationDatabase& integration_;
  TransferContext ctx_;
  RunResult result_;

  // What the clean-up has to put back.
  bool prepared_ = false;         // preparation began: triggers may have been switched
  bool forcedWritesOff_ = false;  // the target writes asynchronously
  bool linkTableCreated_ = false;
  bool active_ = false;  // the front end shows the run as active
};

RunResult TransferRunner::StartTransfer(const TransferRequest& request,
                                        IntegrationDatabase& integration) {
  TransferRun run(*this, request, integration);
  return run.Execute();
}

// Validation and the run itself are caught separately: a refusal or an error during validation
// only closes connections, because Prepare has not switched anything yet, while any error after
// that still reaches CleanUp.
RunResult TransferRun::Execute() {
  try {
    if (!Validate()) {
      // A refusal already showed its box in Refuse, and a cancel shows nothing, so nothing more is
      // shown here.
      Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
      result_.warnings = ctx_.Warnings;
      return result_;
    }
  } catch (const std::exception& e) {
    Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
    Fail(e);
    result_.warnings = ctx_.Warnings;
    // An error thrown during validation never went through Refuse, so it is shown here.
    frontEnd_.ShowError(result_.message);
    return result_;
  }

  // Set only once Finish has returned; a failed run still shows the report lines gathered so far,
  // then its error.
  bool completed = false;
  try {
    Prepare();
    PauseForTestsAt(kPauseAfterPreparation);
    if (MovementRun())
      runner_.phases_.movement(ctx_);
    else
      runner_.phases_.cards(ctx_);
    PauseForTestsAt(kPauseBeforeFinishing);
    Finish();
    completed = true;
  } catch (const std::exception& e) {
    Fail(e);
  }

  CleanUp();
  result_.reportLines = ctx_.ReportLines;
  result_.warnings = ctx_.Warnings;
  if (!result_.warnings.empty()) {
    std::string text;
    // All warnings go into one message box, one per line, whether the run completed or not.
    for (const std::string& w : result_.warnings) text += (text.empty() ? "" : "\n") + w;
    progress_.ShowMessageBox(run_text::kWarningCaption, text);
  }
  if (completed) {
    result_.outcome = RunOutcome::kCompleted;
    // The mismatch list and the maintenance offer come only after a completed run.
    if (!runner_.Mismatches().empty()) frontEnd_.ShowMismatchList(runner_.Mismatches());
    if (!result_.reportLines.empty()) frontEnd_.ShowReport(result_.reportLines);
    OfferMaintenance();
  } else {
    if (!result_.reportLines.empty()) frontEnd_.ShowReport(result_.reportLines);
    frontEnd_.ShowError(result_.message);
  }
  return result_;
}

bool TransferRun::Refuse(std::string_view caption, std::string_view text) {
  progress_.ShowMessageBox(caption, text);
  result_.outcome = RunOutcome::kRefused;
  result_.message = text;
  return false;
}

void TransferRun::Fail(const std::exception& error) {
  result_.outcome = RunOutcome::kFailed;
  result_.message = error.what();
  // Only a database error carries a code; any other exception leaves errorCode as it was.
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error))
    result_.errorCode = dbError->Code();
}

// Catches std::exception only; what it catches becomes a warning such as "tetikleyiciler: <error
// text>".
void TransferRun::Attempt(std::string_view what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    ctx_.Warnings.push_back(std::string(what) + ": " + e.what());
  }
}

// Connects for the run; a file another process holds is the company being in use.
bool TransferRun::Connect(Connection& connection, const std::string& path,
                          void (RunFrontEnd::*clear)()) {
  try {
    connection.Connect(path, TransferRunAccount());
    return true;
  } catch (const db::DbError& e) {
    // Only the in-use error becomes a refusal; any other database error reaches Execute's catch.
    if (!IsHeldByAnotherProcess(e)) throw;
  }
  (frontEnd_.*clear)();
  return Refuse(run_text::kErrorCaption, run_text::kInUse);
}

bool TransferRun::FreeOfTraces(db::Transaction& tr, std::string_view code) {
  if (!FindRunTraces(tr).Any()) return true;
  return Refuse(run_text::kErrorCaption, run_text::LeftByKilledRun(code));
}

bool TransferRun::Validate() {
  // Cleared at every start, so a refused run shows no rows of an earlier one.
  runner_.Mismatches().Clear();
  ctx_.Options = request_.options;
  ctx_.CardsMode = !MovementRun();
  ctx_.SourcePath = request_.sourcePath;
  ctx_.SourceUser = request_.sourceUser;
  ctx_.SourcePassword = request_.sourcePassword;
  ctx_.SourcePeriodStart = request_.sourcePeriodStart;
  ctx_.SourceCompanyName = request_.sourceCompanyName;
  ctx_.SourceHidden = request_.sourceHidden;
  ctx_.TransferDate = request_.transferDate;
  // A movement run takes no target from the request: its target is the copy, whose path and code
  // CopyAndRegister sets.
  if (!MovementRun()) {
    ctx_.TargetPath = request_.targetPath;
    ctx_.TargetUser = request_.targetUser;
    ctx_.TargetPassword = request_.targetPassword;
    ctx_.TargetUserId = request_.targetUserId;
    ctx_.TargetCompanyCode = request_.targetCode;
  }

  // Written with `>` only: a transfer date equal to the period start is refused too.
  if (!(ctx_.TransferDate > ctx_.SourcePeriodStart))
    return Refuse(run_text::kErrorCaption, run_text::kDateNotLater);

  // The copy comes before any connecting, as a movement run's target is the copy.
  if (MovementRun() && !CopyAndRegister()) return false;

  if (!Connect(ctx_.Old, ctx_.SourcePath, &RunFrontEnd::ClearSourceSelection)) return false;
  ctx_.New.Disconnect();
  // Checked after connecting, so the run's own attachment is there while the database counts who
  // else uses it.
  if (UsedByOthers(ctx_.Old.Database())) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::kInUse);
  }
  // The sign-in does not stay attached here, so the run's own attachment is the only one allowed.
  if (!Connect(ctx_.New, ctx_.TargetPath, &RunFrontEnd::ClearTargetSelection)) return false;
  if (UsedByOthers(ctx_.New.Database())) {
    frontEnd_.ClearTargetSelection();
    return Refuse(run_text::kErrorCaption, run_text::kInUse);
  }

  // Each side is checked against the same required version, and the side that fails has its
  // selection cleared.
  if (ReadDatabaseVersion(ctx_.Old.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  if (ReadDatabaseVersion(ctx_.New.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearTargetSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  if (!FreeOfTraces(ctx_.Old.Transaction(), request_.sourceCode)) return false;
  // For a movement run the traces are looked for in the copy, under the new company's code.
  const std::string& targetCode = MovementRun() ? ctx_.NewFirmaName : request_.targetCode;
  if (!FreeOfTraces(ctx_.New.Transaction(), targetCode)) return false;

  // Prepaid orders with no invoice (FATURAID 0 or below) stop the run with a warning caption.
  const int unbilledPrepaid =
      ctx_.Old.Transaction()
          .QueryValue("Select Count(*) From Siparis Where ONODEMELISIPARIS=1 and FATURAID <= 0")
          .AsInt();
  if (unbilledPrepaid > 0)
    return Refuse(run_text::kWarningCaption, run_text::kUnbilledPrepaidOrders);

  // The user's confirmation comes last, after every check; declining is a cancel with no message.
  if (!frontEnd_.ConfirmWarning()) {
    result_.outcome = RunOutcome::kCancelled;
    return false;
  }
  return true;
}

bool TransferRun::CopyAndRegister() {
  // The code is trimmed before the list is searched, so " X" cannot pass as another company.
  const std::string code = Trim(request_.newCompanyCode);
  // The code names the new file beside the source: it may not lead anywhere else.
  if (code.empty() || code == "." || code == ".." ||
      code.find_first_of("/\\:") != std::string::npos)
    return Refuse(run_text::kErrorCaption, run_text::kUnusableNewCompanyCode);
  if (integration_.Listed().Find(code) != nullptr)
    return Refuse(run_text::kErrorCaption, run_text::kCodeExists);

  ctx_.NewFirmaName = code;
  const std::string folder = FolderPart(ctx_.SourcePath);
  const std::string ext = ExtensionPart(ctx_.SourcePath);
  // The folder alone for now; Register makes it the full path of the copy.
  ctx_.TargetPath = folder;

  // The files of a database served by another computer cannot be reached from here.
  std::string sourceFile, newFile;
  try {
    sourceFile = NativeDatabasePath(ctx_.SourcePath, ComputerName());
    newFile = NativeDatabasePath(folder, ComputerName()) + code + ext;
  } catch (const std::runtime_error&) {
    progress_.Report(run_text::kCopyFailedPart, "", 0, 0, 0, 0);
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  // An existing file is never overwritten: the code field is cleared and the run refused.
  if (PathExists(newFile)) {
    frontEnd_.ClearNewCompanyCode();
    return Refuse(run_text::kErrorCaption,
                  run_text::TargetFileExists(folder, ctx_.Options.NewCompanyLabel()));
  }

  // Nothing of a killed run may travel into the copy.
  {
    // A scoped connection: it is closed at the end of the block, before the file is copied.
    Connection source;
    if (!Connect(source, ctx_.SourcePath, &RunFrontEnd::ClearSourceSelection)) return false;
    if (!FreeOfTraces(source.Transaction(), request_.sourceCode)) return false;
  }

  progress_.Report(run_text::kCopying, "", 0, 0, 0, 0);
  // The run holds no attachment while the file is copied.
  ctx_.CloseConnections();
  try {
    CopyDatabaseFile(ctx_.SourcePath, sourceFile, newFile, [&](uint64_t done, uint64_t total) {
      progress_.Report("", "", MiB(done), MiB(total), 0, 0);
    });
  } catch (const std::exception&) {
    progress_.Report(run_text::kCopyFailedPart, "", 0, 0, 0, 0);
    return Refuse(run_text::kErrorCaption, run_text::CopyFailed(sourceFile));
  }
  // A copy that returned without error is still checked on disk.
  if (!PathExists(newFile)) {
    progress_.Report(run_text::kCopyFailedPart, "", 0, 0, 0, 0);
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  progress_.Report(run_text::kCopied, "", 0, 0, 0, 0);
  return Register(folder, code, ext);
}

bool TransferRun::Register(const std::string& folder, const std::string& code,
                           const std::string& ext) {
  db::Transaction tr(integration_.Attachment());
  // The generator is read and raised in its own committed transaction before the insert: with 41
  // read, it is set to 42, and the new FIRMA.ID is 42. When the insert then fails, the refusal
  // names that ID.
  const int64_t last =
      tr.QueryValue("SELECT GEN_ID(FIRMA_ID_GEN, 0) FROM RDB$GENERATORS").AsInt64();
  tr.Execute("SET GENERATOR FIRMA_ID_GEN TO " + std::to_string(last + 1));
  tr.Commit();
  ctx_.NewCompanyId = static_cast<int>(last + 1);
  result_.newCompanyId = ctx_.NewCompanyId;
  // For example "C:\DATA\" + "YENI" + ".FDB" gives "C:\DATA\YENI.FDB", the path the phases then
  // connect to as the target.
  ctx_.TargetPath = folder + code + ext;
  try {
    db::Statement insert(tr,
                         "INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES "
                         "(:ID,:KOD,:ADI,:GIZLE,:DEVIRTARIHI,:PATH)");
    insert.Set("ID", ctx_.NewCompanyId)
        .Set("KOD", code)
        .Set("ADI", ctx_.SourceCompanyName)
        .Set("GIZLE", ctx_.SourceHidden)
        .Set("DEVIRTARIHI", ctx_.TransferDate)
        .Set("PATH", EncodeStoredPath(ctx_.TargetPath));
    insert.Execute();
    tr.Commit();
  } catch (const db::DbError&) {
    if (tr.Active()) tr.Rollback();
    return Refuse(run_text::kErrorCaption, run_text::RegistrationFailed(ctx_.NewCompanyId));
  }
  // Refreshed so that the list holds the new code: a later run with the same code is refused by
  // the look-up above.
  integration_.Refresh();
  frontEnd_.CompanyListChanged();
  return true;
}

void TransferRun::Prepare() {
  // Set first, so that a failure in any later step of Prepare still makes CleanUp switch journaled
  // triggers back on.
  prepared_ = true;
  db::Transaction& source = ctx_.Old.Transaction();
  // Kept on the runner and never set back: once true it stays true for every later run of this
  // runner. It becomes true unless parameters "22" and "44" are both set.
  if (!runner_.singleCurrencyCheck_)
    runner_.singleCurrencyCheck_ = !(ParamFlag(source, "22") && ParamFlag(source, "44"));
  ctx_.SingleCurrencyCheck = runner_.singleCurrencyCheck_;

  db::SetForcedWrites(ctx_.TargetPath, false, ServerAccount());
  // Each flag is set only after its step succeeded, so CleanUp undoes only what was done.
  forcedWritesOff_ = true;

  ctx_.Links.CreateLinkTable();
  linkTableCreated_ = true;

  // Reset clears MandatoryDone with the other flags, so the mark is read after it.
  ctx_.Reset();
  ctx_.MandatoryDone = ReadTransferMark(ctx_.New.Transaction(), kTransferMarkKey) == "1";
  ctx_.StepCounter = 0;

  // The overall bar's maximum: one per option row marked for transfer or creation, plus 10, plus 6
  // when user settings are checked, plus 1; 4 such rows with settings checked give 21.
  int steps = 0;
  for (const OptionNode& row : ctx_.Options.ActiveTree().rows)
    if (RowValue(row) == words::kTransfer || RowValue(row) == words::kCreate) ++steps;
  steps += 10;
  if (ctx_.Options.UserSettings().checked) steps += 6;
  steps += 1;
  progress_.ResetBars();
  progress_.Report("", "", 0, 0, 0, steps);

  active_ = true;
  // `active_` lets CleanUp take the front end out of the active state only when it was put into
  // it.
  frontEnd_.SetRunActive(true);

  // A parameter missing from the general section gives 0 decimals.
  const NameValueLines general = ReadParameterSection(source, kGeneralParameters);
  ctx_.RateDecimals = static_cast<int16_t>(ParamInt(general, "48", 0));
  ctx_.AmountDecimals = static_cast<int16_t>(ParamInt(general, "33", 0));
  ctx_.LocalAmountDecimals = static_cast<int16_t>(ParamInt(general, "34", 0));

  ctx_.CardsMode = !MovementRun();
  ctx_.EndMessage1.clear();
  ctx_.EndMessage2.clear();

  TryRunStoredScript(ctx_.Old.Transaction(), scripts::kOdemeTahsilat);
  TryRunStoredScript(ctx_.Old.Transaction(), scripts::kHarOlmayanOdTahSil);
  TryRunStoredScript(ctx_.New.Transaction(), scripts::kStkHarDel);
}

void TransferRun::Finish() {
  // The source keeps only what the scripts and phases committed.
  if (ctx_.Old.TransactionActive()) ctx_.Old.RollbackRetaining();
  DropOdemeTahsilatSelect(ctx_.Old.Transaction());
  DropStkFisDel22(ctx_.New.Transaction());
  RemoveEmptyOpeningStockVouchers(ctx_.New.Transaction());

  // The rebuild phase is optional and runs only when the runner has one.
  if (runner_.phases_.rebuild) runner_.phases_.rebuild(ctx_);
  WriteTargetFirmaRow();

  result_.completedAt = TimeOfDay();
  // The overall bar is set one past the last step started, with the finishing time in the part
  // text.
  progress_.Report(std::string(run_text::kCompleted) + result_.completedAt,
                   run_text::kCompletedInfo, 0, 0, ctx_.StepCounter + 1, 0);
  if (!ctx_.EndMessage1.empty()) progress_.ShowPlainMessage(ctx_.EndMessage1);
  if (!ctx_.EndMessage2.empty()) progress_.ShowPlainMessage(ctx_.EndMessage2);
}

// The target's own FIRMA row: a new one when the table is empty, else every row's period start.
void TransferRun::WriteTargetFirmaRow() {
  const std::string& code = MovementRun() ? ctx_.NewFirmaName : ctx_.TargetCompanyCode;
  db::Transaction& tr = ctx_.New.Transaction();
  try {
    // An empty FIRMA table gets one row; otherwise the update has no WHERE and sets the date on
    // every row.
    if (tr.QueryValue("SELECT COUNT(*) FROM FIRMA").AsInt() == 0) {
      db::Statement insert(tr,
                           "INSERT INTO FIRMA (KOD,ADI,DEVIRTARIHI) VALUES "
                           "(:KOD,:ADI,:DEVIRTARIHI)");
      insert.Set("KOD", code)
          .Set("ADI", ctx_.SourceCompanyName)
          .Set("DEVIRTARIHI", ctx_.TransferDate);
      insert.Execute();
    } else {
      db::Statement update(tr, "Update Firma Set DevirTarihi = :DevirTarihi");
      update.Set("DevirTarihi", ctx_.TransferDate);
      update.Execute();
    }
    // Commit retaining keeps the target's transaction open for the rest of the run.
    ctx_.New.CommitRetaining();
  } catch (const db::DbError& e) {
    // The run still completes; the user learns why the period start was not written.
    ctx_.New.RollbackRetaining();
    ctx_.Warnings.push_back(std::string("FIRMA: ") + e.what());
  }
}

void TransferRun::ReactivateJournaledTriggersOn(const std::string& path) {
  // A fresh attachment with the server account, because CleanUp has closed the run's own
  // connections by then.
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    ReactivateJournaledTriggers(tr);
    tr.Commit();
  }
  att.Close();
}

void TransferRun::CleanUp() {
  // The front end leaves the active state first, even when a later step fails.
  if (active_) {
    active_ = false;
    frontEnd_.SetRunActive(false);
  }
  // Each step runs in Attempt, so one that fails does not stop the next; a flag is cleared only
  // when its step succeeded.
  Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
  if (linkTableCreated_) {
    Attempt("LINKTABLE (devir recover ile kaldırılabilir)", [&] {
      IdLinkMap::DropLinkTable(ctx_.New);
      linkTableCreated_ = false;
    });
  }
  // Triggers a run switched off are on again after any end, also when a switch could not put
  // them back itself: the journal names them.
  if (prepared_) {
    // Target and source are each handled in their own Attempt, so a failure on one still lets the
    // other be tried.
    Attempt("tetikleyiciler", [&] { ReactivateJournaledTriggersOn(ctx_.TargetPath); });
    Attempt("tetikleyiciler", [&] { ReactivateJournaledTriggersOn(ctx_.SourcePath); });
  }
  if (forcedWritesOff_) {
    Attempt("zorunlu yazma (forced writes)", [&] {
      db::SetForcedWrites(ctx_.TargetPath, true, ServerAccount());
      forcedWritesOff_ = false;
    });
  }
  // The target connection is disconnected once more after the steps above.
  Attempt("bağlantılar", [&] { ctx_.New.Disconnect(); });
  progress_.ResetBars();
}

void TransferRun::OfferMaintenance() {
  // Without a program folder no maintenance is offered.
  if (request_.programFolder.empty()) return;
  const std::filesystem::path program = FindMaintenanceProgram(request_.programFolder);
  if (program.empty() || !frontEnd_.AskMaintenance(run_text::kMaintenanceQuestion)) return;
  // The maintenance program gets the code, user and password of the company the run wrote: the new
  // company for a movement run, the chosen target for a cards run.
  const std::vector<std::string> arguments =
      MovementRun()
          ? std::vector<std::string>{ctx_.NewFirmaName, ctx_.SourceUser, ctx_.SourcePassword}
          : std::vector<std::string>{ctx_.TargetCompanyCode, ctx_.TargetUser, ctx_.TargetPassword};
  try {
    // The front end's KeepWaiting decides whether to go on waiting for the program; a runtime
    // error is shown in a box and leaves the run's result unchanged.
    RunMaintenanceProgram(program, arguments, [&] { return frontEnd_.KeepWaiting(); });
  } catch (const std::runtime_error& e) {
    progress_.ShowMessageBox(run_text::kErrorCaption, e.what());
  }
}

}  // namespace devir
