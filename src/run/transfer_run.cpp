#include "run/transfer_run.h"

#include "engine/helper_procedures.h"
#include "engine/run_messages.h"
#include "engine/run_report.h"
#include "engine/run_stop.h"
#include "engine/test_pause.h"
#include "engine/trigger_switch.h"
#include "run/transfer_run_stages.h"
#include "shell/company_selection.h"
#include "shell/server_account.h"

namespace devir {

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

RunResult TransferRunner::StartTransfer(const TransferRequest& request,
                                        IntegrationDatabase& integration) {
  TransferRun run(*this, request, integration);
  RunResult result = run.Execute();
  ClearRunStop();
  return result;
}

void TransferRun::TakeRequest() {
  ctx_.Out.Mismatches = &runner_.Mismatches();
  ctx_.In.Options = request_.options;
  ctx_.In.CardsMode = !MovementRun();
  ctx_.In.SourcePath = request_.sourcePath;
  ctx_.In.SourceUser = request_.sourceUser;
  ctx_.In.SourcePassword = request_.sourcePassword;
  ctx_.In.SourcePeriodStart = request_.sourcePeriodStart;
  ctx_.In.SourceCompanyName = request_.sourceCompanyName;
  ctx_.In.SourceHidden = request_.sourceHidden;
  ctx_.In.TransferDate = request_.transferDate;
  if (!MovementRun()) {
    ctx_.In.TargetPath = request_.targetPath;
    ctx_.In.TargetUser = request_.targetUser;
    ctx_.In.TargetPassword = request_.targetPassword;
    ctx_.In.TargetUserId = request_.targetUserId;
    ctx_.In.TargetCompanyCode = request_.targetCode;
  }
}

RunResult TransferRun::Execute() {
  try {
    if (!Validate()) {
      Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
      result_.warnings = ctx_.Out.Warnings;
      return result_;
    }
  } catch (const std::exception& e) {
    Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
    Fail(e);
    result_.warnings = ctx_.Out.Warnings;
    frontEnd_.ShowError(result_.message);
    return result_;
  }
  PauseForTestsAt(kPauseChecked);

  // From here a refusal (of the company list, of the copy) sets the outcome itself.
  result_.outcome = RunOutcome::kFailed;
  bool completed = false;
  try {
    completed = Work();
  } catch (const RunStopped&) {
    result_.outcome = RunOutcome::kStopped;
    result_.message = run_text::kStopped;
  } catch (const std::exception& e) {
    Fail(e);
  }
  CleanUp();
  if (MovementRun() && registration_) {
    if (completed) {
      try {
        CompleteNewCompany();
      } catch (const std::exception& e) {
        completed = false;
        Fail(e);
      }
    } else {
      AbandonNewCompany();
    }
  }
  // A run that did not complete leaves the bars where it stopped; a completed one, full.
  // Card families count as they finish; balance families by the rows their commits kept. A
  // movement run that did not complete removed its company, and with it whatever was carried.
  result_.carried = ctx_.Out.Carried;
  for (const auto& [family, rows] : ctx_.New.CommittedRows())
    result_.carried.emplace_back(family, rows);
  if (MovementRun() && !completed) result_.carried.clear();
  if (result_.outcome == RunOutcome::kRefused) {  // refused on the way (registration, copy)
    result_.warnings = ctx_.Out.Warnings;
    return result_;
  }
  ShowEnd(completed);
  return result_;
}

bool TransferRun::Work() {
  StopIfRequested();
  // The overall bar's total is fixed here: the copy of a movement run, the phases' stages and
  // the finishing.
  if (runner_.phases_.stages)
    progress_.Plan((MovementRun() ? 1 : 0) + runner_.phases_.stages(ctx_.In.Options) + 1);
  // An empty trigger journal a killed run left goes before anything can write into it.
  DropEmptyJournal(ctx_.Old.Transaction());
  if (!MovementRun()) DropEmptyJournal(ctx_.New.Transaction());
  if (MovementRun()) {
    progress_.NextStage();
    if (!HoldRegistration()) return false;
    // The source's clean-up of items without a movement and of payroll dates goes first, so
    // the copy holds the source as every later run would copy it.
    prepared_ = true;  // triggers of the source may be switched from here on
    TryRunStoredScript(ctx_.Old.Transaction(), scripts::kHarOlmayanOdTahSil, ctx_.Out.Warnings);
    if (runner_.phases_.movementSourceBeforeCopy) runner_.phases_.movementSourceBeforeCopy(ctx_);
    if (!CopySource()) return false;
    ctx_.New.Connect(ctx_.In.TargetPath, TransferRunAccount());
  }
  Prepare();
  PauseForTestsAt(kPauseAfterPreparation);
  if (MovementRun())
    runner_.phases_.movement(ctx_);
  else
    runner_.phases_.cards(ctx_);
  StopIfRequested();
  PauseForTestsAt(kPauseBeforeFinishing);
  Finish();
  PauseForTestsAt(kPauseFinished);
  return true;
}

void TransferRun::ShowEnd(bool completed) {
  result_.reportLines = ctx_.Out.ReportLines;
  result_.notes = ctx_.Out.Notes;
  result_.warnings = ctx_.Out.Warnings;
  if (!result_.warnings.empty()) {
    std::string text;
    for (const std::string& w : result_.warnings) text += (text.empty() ? "" : "\n") + w;
    progress_.ShowMessageBox(run_text::kWarningCaption, text);
  }
  if (completed) {
    result_.outcome = RunOutcome::kCompleted;
    if (!runner_.Mismatches().empty()) frontEnd_.ShowMismatchList(runner_.Mismatches());
    if (!result_.reportLines.empty()) frontEnd_.ShowReport(result_.reportLines);
    OfferMaintenance();
  } else {
    if (!result_.reportLines.empty()) frontEnd_.ShowReport(result_.reportLines);
    if (result_.outcome == RunOutcome::kStopped)
      frontEnd_.ShowStopped(result_.message);
    else
      frontEnd_.ShowError(result_.message);
  }
}

bool TransferRun::Refuse(std::string_view caption, std::string_view text) {
  progress_.ShowMessageBox(caption, text);
  result_.outcome = RunOutcome::kRefused;
  result_.message = text;
  return false;
}

std::string TransferRun::RecoverCommandFor(std::string_view code, SignInAs user) const {
  const bool source = user == SignInAs::kSourceUser;
  return run_text::RecoverCommand(
      code, source ? request_.sourceUser : request_.targetUser,
      source ? run_text::kSourcePasswordVariable : run_text::kTargetPasswordVariable,
      integration_.Name());
}

void TransferRun::Fail(const std::exception& error) {
  result_.outcome = RunOutcome::kFailed;
  result_.message = error.what();
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error)) {
    result_.errorCode = dbError->Code();
    // Which of the databases of the run the error concerns.
    const std::string& database = dbError->Database();
    std::string role;
    if (database.empty())
      role.clear();
    else if (database == ctx_.In.SourcePath || database == ctx_.Old.Path())
      role = "Kaynak firma " + request_.sourceCode;
    else if (MovementRun() && (database == partialPath_ || database == finalPath_))
      role = "Yeni firma " + ctx_.In.NewFirmaName;
    else if (database == ctx_.In.TargetPath || database == ctx_.New.Path())
      role = "Hedef firma " + request_.targetCode;
    else if (database == integration_.Name())
      role = "Firma listesi";
    if (!database.empty())
      result_.message =
          (role.empty() ? database : role + " (" + database + ")") + ": " + result_.message;
  }
}

void TransferRun::Attempt(std::string_view what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    ctx_.Out.Warnings.push_back(std::string(what) + ": " + e.what());
  }
}

}  // namespace devir
