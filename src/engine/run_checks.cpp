// The checks before a run: sign-in paths connected, exclusive use, schema versions, traces of a
// killed run, unbilled prepaid orders and the warning window.
#include "engine/exclusive_use.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "engine/transfer_run_stages.h"
#include "shell/company_parameters.h"
#include "shell/server_account.h"

namespace devir {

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

bool TransferRun::FreeOfTraces(db::Transaction& tr, std::string_view code) {
  if (!FindRunTraces(tr).Any()) return true;
  return Refuse(run_text::kErrorCaption, run_text::LeftByKilledRun(code));
}

bool TransferRun::Validate() {
  runner_.Mismatches().Clear();

  if (!(ctx_.TransferDate > ctx_.SourcePeriodStart))
    return Refuse(run_text::kErrorCaption, run_text::kDateNotLater);

  if (MovementRun() && !CopyAndRegister()) return false;

  if (!Connect(ctx_.Old, ctx_.SourcePath, &RunFrontEnd::ClearSourceSelection)) return false;
  ctx_.New.Disconnect();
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

  if (ReadDatabaseVersion(ctx_.Old.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearSourceSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  if (ReadDatabaseVersion(ctx_.New.Transaction()) != run_text::kRequiredVersion) {
    frontEnd_.ClearTargetSelection();
    return Refuse(run_text::kErrorCaption, run_text::kWrongVersion);
  }
  if (!FreeOfTraces(ctx_.Old.Transaction(), request_.sourceCode)) return false;
  const std::string& targetCode = MovementRun() ? ctx_.NewFirmaName : request_.targetCode;
  if (!FreeOfTraces(ctx_.New.Transaction(), targetCode)) return false;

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
