// Preparation: the single-currency check, the link table, forced writes off, the transfer mark,
// the progress maximum, the decimals and the helper procedures.
#include "db/services.h"
#include "engine/helper_procedures.h"
#include "engine/test_pause.h"
#include "run/transfer_run_stages.h"
#include "shell/company_parameters.h"
#include "shell/server_account.h"

namespace devir {

void TransferRun::Prepare() {
  prepared_ = true;
  db::Transaction& source = ctx_.Old.Transaction();
  if (!runner_.singleCurrencyCheck_)
    runner_.singleCurrencyCheck_ = !(ParamFlag(source, "22") && ParamFlag(source, "44"));
  ctx_.Facts.SingleCurrencyCheck = runner_.singleCurrencyCheck_;

  // The LINKTABLE exists for as long as forced writes are off: a run killed in between leaves it
  // as the sign the next run and `devir recover` look for.
  ctx_.Links.CreateLinkTable();
  linkTableCreated_ = true;
  PauseForTestsAt(kPauseLinkTable);

  db::SetForcedWrites(ctx_.In.TargetPath, false, ServerAccount());
  forcedWritesOff_ = true;
  PauseForTestsAt(kPauseForcedWritesOff);

  ctx_.Facts.MandatoryDone = ReadTransferMark(ctx_.New.Transaction(), kFirstRunDoneMark) == "1";

  // Phases that do not tell their stages: a first guess the steps raise as they start.
  if (!progress_.Planned()) {
    int steps = 0;
    for (const OptionNode& row : ctx_.In.Options.ActiveTree().rows)
      if (RowValue(row) == words::kTransfer || RowValue(row) == words::kCreate) ++steps;
    steps += 10;
    if (ctx_.In.Options.UserSettings().checked) steps += 6;
    steps += 1;
    progress_.ResetBars();
    progress_.Report({.totalMaximum = steps});
  }

  active_ = true;
  frontEnd_.SetRunActive(true);

  const NameValueLines general = ReadParameterSection(source, kGeneralParameters);
  ctx_.Facts.RateDecimals = static_cast<int16_t>(ParamInt(general, "48", 0));
  ctx_.Facts.AmountDecimals = static_cast<int16_t>(ParamInt(general, "33", 0));
  ctx_.Facts.LocalAmountDecimals = static_cast<int16_t>(ParamInt(general, "34", 0));

  TryRunStoredScript(ctx_.Old.Transaction(), scripts::kOdemeTahsilat, ctx_.Out.Warnings);
  // A movement run ran it before its copy.
  if (!MovementRun())
    TryRunStoredScript(ctx_.Old.Transaction(), scripts::kHarOlmayanOdTahSil, ctx_.Out.Warnings);
  TryRunStoredScript(ctx_.New.Transaction(), scripts::kStkHarDel, ctx_.Out.Warnings);
}

}  // namespace devir
