#include "run/run_phases.h"

#include "balances/opening_balances.h"
#include "balances/run_tables.h"
#include "cards/mandatory_cards.h"
#include "cards/user_settings.h"
#include "engine/helper_procedures.h"
#include "engine/record_copier.h"
#include "engine/run_messages.h"
#include "engine/test_pause.h"
#include "engine/transfer_context.h"
#include "options/option_tree.h"
#include "post/pruning.h"
#include "post/rebuild_totals.h"
#include "run/dispatcher.h"
#include "shell/company_parameters.h"

namespace devir {
namespace {

inline constexpr std::string_view kLocalCurrencyKey = "36";
// The stages RunMovementPhases begins.
constexpr int kMovementStages = 14;

}  // namespace

void UpdateChequeMovementDates(TransferContext& ctx) {
  RecordCopier(ctx).UpdateWithProgress(
      ctx.SourceCountQuery, "CSB_HAREKET",
      "BORDROTARIHI = (SELECT ISLEMTARIHI FROM CSB_KART WHERE ID=CSB_HAREKET.BORDROID)",
      run_text::kChequeMovementsLabel, {},
      "OWN_BOLUMID=-1 AND OWN_FISTIP=-1 AND BORDROID<>-2 AND BORDROID<>-1");
}

void DeleteOrphanedInstalments(TransferContext& ctx) {
  RecordCopier copier(ctx);
  copier.DeleteWithProgress(ctx.TargetLookupQuery, "ODEMETAHSILAT O",
                            "TAKSITNO > -1 AND FISID > -1 AND OWN_BOLUMID=12700 AND NOT exists "
                            "(SELECT ID FROM FATURA WHERE ID=O.FISID)",
                            true, run_text::kInvoiceInstalmentsLabel);
  copier.DeleteWithProgress(ctx.TargetLookupQuery, "ODEMETAHSILAT O",
                            "TAKSITNO > -1 AND FISID > -1 AND OWN_BOLUMID IN (13100, 13130, 13160) "
                            "AND NOT exists (SELECT ID FROM CARI_FIS WHERE ID=O.FISID)",
                            true, run_text::kCariInstalmentsLabel);
}

void RunCardsPhases(TransferContext& ctx) {
  if (ctx.Facts.MandatoryDone)
    ctx.Facts.LocalCurrencyId = ParamInt(ctx.New.Transaction(), kLocalCurrencyKey, -1);
  // Without an earlier run this also takes LocalCurrencyId from the source, translated. The
  // transfer mark that makes later runs repeat runs follows only once the run completed (its
  // finishing): a first run that ends early is a first run again the next time, so that what
  // only a first run carries (POS settings, the parameters, serial numbers) is not left out.
  ctx.Progress.NextStage();
  MandatoryCards(ctx);
  DispatchCardsAndBalances(ctx);
  if (ctx.In.Options.UserSettings().checked) {
    ctx.Progress.NextStage();
    TransferUserSettings(ctx);
  }
}

void RunMovementPhases(TransferContext& ctx) {
  const OptionTree& tree = ctx.In.Options.Trees().movements;
  auto days = [&](int top, int child) { return DayCount(tree.Row(top, child)); };
  auto transferred = [&](int top, int child) {
    return RowValue(tree.Row(top, child)) == words::kTransfer;
  };

  // The cheque movement dates of the source were set before the copy
  // (RunPhases::movementSourceBeforeCopy).
  ctx.Facts.LocalCurrencyId = ParamInt(ctx.Old.Transaction(), kLocalCurrencyKey, -1);
  ctx.Facts.InstallmentBondsFound = InstallmentBondsExist(ctx);

  ProgressReporter& stages = ctx.Progress;  // kMovementStages of them, whatever the data
  stages.NextStage();
  // The stock costs read the source only: worked out while the copy is pruned.
  const std::shared_ptr<StockCostsAhead> stockCosts =
      StartStockCostsAhead(ctx, tree, tree.Row(1, 1));

  // Items of the closed period leave the copy; the procedure doing it must be there.
  db::Transaction& target = ctx.New.Transaction();
  TryRunStoredScript(target, scripts::kOdemeTahsilat, ctx.Out.Warnings);
  RunStoredScript(target, scripts::kOdemeDelete);
  RunOdemeTahsilatSelectDelete(ctx.New, ctx.In.TransferDate, ctx.Out.Warnings);

  stages.NextStage();
  TransferCheques(ctx, '0', nullptr, days(5, 1), true, transferred(5, 2), days(5, 3));
  stages.NextStage();
  TransferCheques(ctx, '2', nullptr, days(6, 1), true, false, 0);
  stages.NextStage();
  TransferBonds(ctx, '1', nullptr, days(7, 1), true, transferred(7, 2), days(7, 3));
  stages.NextStage();
  TransferBonds(ctx, '3', nullptr, days(8, 1), true, false, 0);

  PauseForTestsAt("cheques");
  stages.NextStage();
  PruneMovements(ctx);
  PauseForTestsAt("pruned");
  stages.NextStage();
  CreateAccountingOpeningVoucher(ctx);
  stages.NextStage();
  TransferStockBalances(ctx, tree, tree.Row(1, 1), 'S', stockCosts.get());
  stages.NextStage();
  TransferCariBalances(ctx, RowValue(tree.Row(2, 1)));
  stages.NextStage();
  TransferCashBalances(ctx);
  stages.NextStage();
  TransferBankBalances(ctx);
  stages.NextStage();
  TransferPosPending(ctx);
  stages.NextStage();
  TransferLedgerInventory(ctx, true);

  PauseForTestsAt("balances");
  stages.NextStage();
  DeleteOrphanedInstalments(ctx);
  DropOdemeTahsilatSelect(ctx.New.Transaction(), ctx.Out.Warnings);
}

int RunStages(const TransferOptions& options) {
  if (options.MovementRun()) return kMovementStages;
  return 1 + static_cast<int>(DispatchSteps().size()) + (options.UserSettings().checked ? 1 : 0);
}

RunPhases StandardRunPhases() {
  return {RunCardsPhases, RunMovementPhases, RebuildTotalsAndRisks, UpdateChequeMovementDates,
          RunTables,      RunStages};
}

}  // namespace devir
