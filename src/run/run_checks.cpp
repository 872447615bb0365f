// The checks before a run: sign-in paths connected, exclusive use, schema versions, traces of a
// killed run, unbilled prepaid orders and the warning window.
#include "engine/exclusive_use.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "run/transfer_run_stages.h"
#include "shell/company_parameters.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"

namespace devir {

namespace {

bool ReadOnly(db::Transaction& tr) {
  return tr.QueryValue("SELECT MON$READ_ONLY FROM MON$DATABASE").AsInt() != 0;
}

}  // namespace

// Connects for the run; a file another process holds is the company being in use.
bool TransferRun::Connect(Connection& connection, const std::string& path,
                          void (RunFrontEnd::*clear)()) {
  try {
    connection.Connect(path, TransferRunAccount());
    return true;
  } catch (const db::DbError& e) {
    if (!IsHeldByAnotherProcess(e)) throw;
  }
  (frontEnd_.*clear)();
  return Refuse(run_text::kErrorCaption, run_text::kInUse);
}

bool TransferRun::FreeOfTraces() {
  std::string commands;
  if (FindRunTraces(ctx_.Old.Transaction()).Any())
    commands = RecoverCommandFor(request_.sourceCode, SignInAs::kSourceUser);
  if (!MovementRun() && FindRunTraces(ctx_.New.Transaction()).Any())
    commands += (commands.empty() ? "" : "\n  ") +
                RecoverCommandFor(request_.targetCode, SignInAs::kTargetUser);
  if (commands.empty()) return true;
  return Refuse(run_text::kErrorCaption, run_text::LeftByKilledRun(commands));
}

// The databases' own tables against what the run will write there (a movement run writes into
// the source's copy): what no statement of the run could fill refuses the run before anything is
// written; values of a column only the source has, which stay behind, go into the report.
bool TransferRun::ShapesFit() {
  if (!runner_.phases_.tables) return true;
  db::Transaction& source = ctx_.Old.Transaction();
  db::Transaction& target = MovementRun() ? source : ctx_.New.Transaction();
  // A target without the mark's column is compared as a first run's (every mandatory table);
  // the preparation then fails on it with the database's message.
  const bool mandatoryDone = !MovementRun() &&
                             ReadTableShape(target, "GDBINFO").Find("DEVIR") != nullptr &&
                             ReadTransferMark(target, "1000") == "1";
  std::string refusals;
  std::vector<std::string> notes;
  for (const ShapeFinding& f :
       CompareShapes(source, target, runner_.phases_.tables(ctx_.In.Options, mandatoryDone))) {
    if (f.kind == ShapeFinding::Kind::kRefusal)
      refusals += (refusals.empty() ? "" : "\n") + f.text;
    else
      notes.push_back(f.text);
  }
  if (!refusals.empty()) return Refuse(run_text::kErrorCaption, run_text::ShapeRefused(refusals));
  ctx_.Out.ReportLines.insert(ctx_.Out.ReportLines.end(), notes.begin(), notes.end());
  return true;
}

// Every check comes before anything is written: for a movement run the copy and the new company
// follow only when all passed and the warning was accepted.
bool TransferRun::Validate() {
  runner_.Mismatches().Clear();
  runner_.Mismatches().SetSubject({request_.sourceCode,
                                   MovementRun() ? request_.newCompanyCode : request_.targetCode,
                                   request_.transferDate});

  if (!(ctx_.In.TransferDate > ctx_.In.SourcePeriodStart))
    return Refuse(run_text::kErrorCaption, run_text::kDateNotLater);

  if (MovementRun() && !CheckNewCompany()) return false;

  if (!Connect(ctx_.Old, ctx_.In.SourcePath, &RunFrontEnd::ClearSourceSelection)) return false;
  ctx_.New.Disconnect();
  if (UsedByOthers(ctx_.Old.Database())) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::kInUse);
  }
  // A movement run's target is the copy it makes of the source, checked through the source.
  if (!MovementRun()) {
    // The sign-in does not stay attached here, so the run's own attachment is the only one.
    if (!Connect(ctx_.New, ctx_.In.TargetPath, &RunFrontEnd::ClearTargetSelection)) return false;
    if (UsedByOthers(ctx_.New.Database())) {
      frontEnd_.ClearTargetSelection();
      return Refuse(run_text::kErrorCaption, run_text::kInUse);
    }
  }

  if (ReadDatabaseVersion(ctx_.Old.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  if (!MovementRun() && ReadDatabaseVersion(ctx_.New.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearTargetSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  // Both databases are written to: a read-only one is refused before anything is.
  if (ReadOnly(ctx_.Old.Transaction())) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::ReadOnlyDatabase(ctx_.In.SourcePath));
  }
  if (!MovementRun() && ReadOnly(ctx_.New.Transaction())) {
    frontEnd_.ClearTargetSelection();
    return Refuse(run_text::kErrorCaption, run_text::ReadOnlyDatabase(ctx_.In.TargetPath));
  }
  // Nothing of a killed run may travel into a copy or mix with this run's work.
  if (!FreeOfTraces()) return false;
  if (!ShapesFit()) return false;

  const int unbilledPrepaid =
      ctx_.Old.Transaction()
          .QueryValue("Select Count(*) From Siparis Where ONODEMELISIPARIS=1 and FATURAID <= 0")
          .AsInt();
  if (unbilledPrepaid > 0)
    return Refuse(run_text::kWarningCaption, run_text::kUnbilledPrepaidOrders);

  if (!frontEnd_.ConfirmWarning()) {
    result_.outcome = RunOutcome::kCancelled;
    return false;
  }
  return true;
}

}  // namespace devir
