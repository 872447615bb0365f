// Finishing a run (helper drops, the rebuild, the target's FIRMA row, "Tamamlandı!") and the
// clean-up after any end (forced writes on before the LINKTABLE goes, the journaled triggers on
// again, the helper procedures dropped), then the maintenance program.
#include "db/services.h"
#include "engine/helper_procedures.h"
#include "engine/maintenance_program.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "engine/test_pause.h"
#include "engine/trigger_switch.h"
#include "run/transfer_run_stages.h"
#include "shell/company_parameters.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"

namespace devir {

namespace {

// How long a completed run took: a duration tells more than the clock time beside it.
std::string CompletedAfter(int seconds) {
  return seconds < 0 ? std::string() : "Süre " + FormatDuration(seconds);
}

// Runs a clean-up step on the company database at `path` through an attachment of its own (the
// run's may be gone), committed.
void OnDatabase(const std::string& path,
                const std::function<std::vector<std::string>(db::Transaction&)>& step) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    step(tr);
    tr.Commit();
  }
  att.Close();
}

}  // namespace

void TransferRun::Finish() {
  progress_.NextStage();
  // The source keeps only what the scripts and phases committed.
  if (ctx_.Old.TransactionActive()) ctx_.Old.RollbackRetaining();
  DropOdemeTahsilatSelect(ctx_.Old.Transaction(), ctx_.Out.Warnings);
  DropStkFisDel22(ctx_.New.Transaction(), ctx_.Out.Warnings);
  RemoveEmptyOpeningStockVouchers(ctx_.New.Transaction(), ctx_.Out.Warnings);

  if (runner_.phases_.rebuild) runner_.phases_.rebuild(ctx_);
  WriteTargetFirmaRow();
  // A first cards run is done only now: one that ended before is a first run again next time.
  if (!MovementRun() && !ctx_.Facts.MandatoryDone) {
    MarkFirstRunDone(ctx_.New.Transaction());
    PauseForTestsAt(kPauseMarked);
  }

  result_.durationSeconds = progress_.Planned() ? progress_.ElapsedSeconds() : -1;
  progress_.Report(
      {.part = std::string(run_text::kCompleted) + CompletedAfter(result_.durationSeconds),
       .info = run_text::kCompletedInfo,
       .totalPosition = ctx_.StepCounter + 1});
  // Fewer steps ran than the maximum foresaw (rows whose routines have nothing to do): a
  // completed run shows both bars at their end, and they stay so after the clean-up.
  progress_.FillBars();
  if (!ctx_.Out.EndMessage1.empty()) progress_.ShowPlainMessage(ctx_.Out.EndMessage1);
  if (!ctx_.Out.EndMessage2.empty()) progress_.ShowPlainMessage(ctx_.Out.EndMessage2);
}

// The target's own FIRMA row: a new one when the table is empty, else every row's period start.
void TransferRun::WriteTargetFirmaRow() {
  const std::string& code = MovementRun() ? ctx_.In.NewFirmaName : ctx_.In.TargetCompanyCode;
  db::Transaction& tr = ctx_.New.Transaction();
  try {
    if (tr.QueryValue("SELECT COUNT(*) FROM FIRMA").AsInt() == 0) {
      db::Statement insert(tr,
                           "INSERT INTO FIRMA (KOD,ADI,DEVIRTARIHI) VALUES "
                           "(:KOD,:ADI,:DEVIRTARIHI)");
      insert.Set("KOD", code)
          .Set("ADI", MovementRun() ? NewCompanyName() : ctx_.In.SourceCompanyName)
          .Set("DEVIRTARIHI", ctx_.In.TransferDate);
      insert.Execute();
    } else {
      db::Statement update(tr, "Update Firma Set DevirTarihi = :DevirTarihi");
      update.Set("DevirTarihi", ctx_.In.TransferDate);
      update.Execute();
    }
    ctx_.New.CommitRetaining();
  } catch (const db::DbError& e) {
    // The run still completes; the user learns why the period start was not written.
    ctx_.New.RollbackRetaining();
    ctx_.Out.Warnings.push_back(std::string("FIRMA: ") + e.what());
  }
}

void TransferRun::CleanUp() {
  if (active_) {
    active_ = false;
    frontEnd_.SetRunActive(false);
  }
  Attempt("bağlantılar", [&] { ctx_.CloseConnections(); });
  if (forcedWritesOff_) {
    Attempt("zorunlu yazma (forced writes)", [&] {
      db::SetForcedWrites(ctx_.In.TargetPath, true, ServerAccount());
      forcedWritesOff_ = false;
    });
    PauseForTestsAt(kPauseForcedWritesOn);
  }
  // With forced writes still off the LINKTABLE stays, so that the next run refuses the target
  // and names the recovery.
  if (linkTableCreated_ && !forcedWritesOff_) {
    Attempt("LINKTABLE", [&] {
      IdLinkMap::DropLinkTable(ctx_.New);
      linkTableCreated_ = false;
    });
  }
  // Triggers a run switched off are on again after any end, also when a switch could not put
  // them back itself: the journal names them. The run's helper procedures go too, also when an
  // error came before finishing dropped them.
  if (prepared_) {
    // A movement run has a target once its copy is made.
    const bool target = !MovementRun() || copied_;
    if (target)
      Attempt("tetikleyiciler",
              [&] { OnDatabase(ctx_.In.TargetPath, ReactivateJournaledTriggers); });
    Attempt("tetikleyiciler", [&] { OnDatabase(ctx_.In.SourcePath, ReactivateJournaledTriggers); });
    if (target)
      Attempt("yardımcı prosedürler",
              [&] { OnDatabase(ctx_.In.TargetPath, DropLeftHelperProcedures); });
    Attempt("yardımcı prosedürler",
            [&] { OnDatabase(ctx_.In.SourcePath, DropLeftHelperProcedures); });
  }
  Attempt("bağlantılar", [&] { ctx_.New.Disconnect(); });
  if (prepared_) PauseForTestsAt(kPauseCleanedUp);
  if (linkTableCreated_ || forcedWritesOff_)
    ctx_.Out.Warnings.push_back(run_text::LeftByKilledRun(
        MovementRun() ? RecoverCommandFor(ctx_.In.NewFirmaName, SignInAs::kSourceUser)
                      : RecoverCommandFor(request_.targetCode, SignInAs::kTargetUser)));
}

void TransferRun::OfferMaintenance() {
  if (request_.programFolder.empty()) return;
  const std::filesystem::path program = FindMaintenanceProgram(request_.programFolder);
  if (program.empty() || !frontEnd_.AskMaintenance(run_text::kMaintenanceQuestion)) return;
  const std::vector<std::string> arguments =
      MovementRun() ? std::vector<std::string>{ctx_.In.NewFirmaName, ctx_.In.SourceUser,
                                               ctx_.In.SourcePassword}
                    : std::vector<std::string>{ctx_.In.TargetCompanyCode, ctx_.In.TargetUser,
                                               ctx_.In.TargetPassword};
  try {
    RunMaintenanceProgram(program, arguments, [&] { return frontEnd_.KeepWaiting(); });
  } catch (const std::runtime_error& e) {
    progress_.ShowMessageBox(run_text::kErrorCaption, e.what());
  }
}

}  // namespace devir
