/*
 * Runs the cards run's 38 families from one constant table. Each entry pairs an optional
 * condition, read from the cards option tree or from run facts, with a routine.
 * DispatchCardsAndBalances walks the table in order, advancing the progress bar once per entry and
 * skipping entries whose condition fails. Steps 4 and 5 are special: when stock balances will run,
 * their costs are started just before the stock cards are copied, and step 5 receives them instead
 * of its table routine. The payroll and parameter steps delegate to CarryCumulativePayroll and
 * ParameterSectionsToCopy.
 */
#include "run/dispatcher.h"

#include <array>
#include <memory>

#include "balances/opening_balances.h"
#include "cards/card_families.h"
#include "engine/run_messages.h"
#include "engine/transfer_context.h"
#include "options/option_tree.h"
#include "run/run_phases.h"

namespace devir {
namespace {

// FilterTree rows by their numbers ("8.2" is Row(c, 8, 2)).
const OptionNode& Row(const TransferContext& c, int top, int child = 0) {
  // Child 0 addresses the top row itself, so Row(c, 8) is row 8.
  return c.In.Options.Trees().cards.Row(top, child);
}
bool Is(const TransferContext& c, int top, int child, std::string_view word) {
  return RowValue(Row(c, top, child)) == word;
}
bool Transferred(const TransferContext& c, int top, int child = 0) {
  return Is(c, top, child, words::kTransfer);
}
// Reads the day count held by the given row.
int Days(const TransferContext& c, int top, int child) { return DayCount(Row(c, top, child)); }

// Steps whose routine needs more than the context.
void StockBalancesWith(TransferContext& c, StockCostsAhead* costsAhead) {
  // The 'S' kind and row 2.2 are passed through; a null costsAhead leaves the routine without
  // precomputed costs.
  TransferStockBalances(c, c.In.Options.Trees().cards, Row(c, 2, 2), 'S', costsAhead);
}
// Only the table's entry for step 5; the dispatcher calls StockBalancesWith itself so that it can
// pass the costs.
void StockBalances(TransferContext& c) { StockBalancesWith(c, nullptr); }
void CariBalances(TransferContext& c) { TransferCariBalances(c, RowValue(Row(c, 5, 2))); }
void CustomerCheques(TransferContext& c) {
  // Customer cheques, kind '0', read rows 8, 8.1, 8.2 and 8.3. Firm cheques, kind '2', read rows 9
  // and 9.1 and pass false and 0 for the last two.
  TransferCheques(c, '0', &Row(c, 8), Days(c, 8, 1), true, Transferred(c, 8, 2), Days(c, 8, 3));
}
void FirmCheques(TransferContext& c) {
  TransferCheques(c, '2', &Row(c, 9), Days(c, 9, 1), true, false, 0);
}
void CustomerBonds(TransferContext& c) {
  // Bonds follow the same pattern with kinds '1' and '3' on rows 10 and 11.
  TransferBonds(c, '1', &Row(c, 10), Days(c, 10, 1), true, Transferred(c, 10, 2), Days(c, 10, 3));
}
void FirmBonds(TransferContext& c) {
  TransferBonds(c, '3', &Row(c, 11), Days(c, 11, 1), true, false, 0);
}
void Parameters(TransferContext& c) {
  // The sections depend on flags the run sets, so the list is worked out only when the step runs.
  for (int section : ParameterSectionsToCopy(c.Facts.MandatoryDone, c.Facts.ChartCopied))
    CopyParameters(c, section);
}

// clang-format off
constexpr std::array<DispatchStep, 38> kSteps{{
    {1, "Açılış Fişi",
     [](const TransferContext& c) { return Is(c, 1, 1, words::kCreate); },
     CreateAccountingOpeningVoucher},
    {2, "ÖTV Kartları", nullptr, [](TransferContext& c) { CopyExciseCards(c); }},
    {3, "Plasiyer Kartları", nullptr, [](TransferContext& c) { CopySalesmanCards(c); }},
    {4, "Stok Kartları", nullptr, [](TransferContext& c) { CopyStockCards(c, 'S'); }},
    {5, "Stok Bakiyeleri",
     [](const TransferContext& c) { return Transferred(c, 2, 1); },
     StockBalances},
    {6, "Hizmet / Masraf Kartları", nullptr,
     [](TransferContext& c) { CopyStockCards(c, 'H'); }},
    {7, "Cari Kartları", nullptr, [](TransferContext& c) { CopyCurrentAccountCards(c); }},
    {8, "Fiyat Listeleri",
     [](const TransferContext& c) {
       // These flags are set by steps 4, 6 and 7, which come earlier; StepRuns reads them as they
       // stand at this point.
       return c.Facts.StockCardsCopied || c.Facts.ServiceCardsCopied || c.Facts.CariCardsSelected;
     },
     [](TransferContext& c) { CopyPriceLists(c); }},
    {9, "Cari Bakiyeleri",
     [](const TransferContext& c) { return Transferred(c, 5, 1); },
     CariBalances},
    {10, "Kasa Kartları", nullptr, [](TransferContext& c) { CopyCashCards(c); }},
    {11, "Kasa Bakiyeleri",
     [](const TransferContext& c) { return Transferred(c, 6, 1); },
     TransferCashBalances},
    {12, "Banka Kartları", nullptr, [](TransferContext& c) { CopyBankAccountCards(c); }},
    {13, "Banka Kartı Bakiyeleri",
     [](const TransferContext& c) { return Transferred(c, 7, 1); },
     TransferBankBalances},
    {14, "POS ta Bekleyen Kredi Kartı Tahsilatları",
     [](const TransferContext& c) { return Transferred(c, 7, 2); },
     [](TransferContext& c) { TransferPosPending(c); }},
    {15, "Sabit Kıymet Kartları", nullptr,
     [](TransferContext& c) { CopyFixedAssetCards(c); }},
    {16, "Üretim Reçeteleri",
     [](const TransferContext& c) { return Transferred(c, 4); },
     [](TransferContext& c) { CopyProductionRecipes(c); }},
    {17, "Çek / Senet Hareketleri",
     [](const TransferContext& c) {
       // Placed before steps 18–21, so it runs before any cheque or bond cards are carried
       // whenever one of their rows, or found installment bonds, asks for it.
       return Transferred(c, 8) || Transferred(c, 9) || Transferred(c, 10) ||
              Transferred(c, 11) || c.Facts.InstallmentBondsFound;
     },
     UpdateChequeMovementDates},
    {18, "Müşteri Çek Kartları", nullptr, CustomerCheques},
    {19, "Firma Çek Kartları", nullptr, FirmCheques},
    {20, "Müşteri Senet Kartları", nullptr, CustomerBonds},
    {21, "Firma Senet Kartları", nullptr, FirmBonds},
    {22, "İşletme Hesap Kartları", nullptr,
     [](TransferContext& c) { CopyLedgerAccountCards(c); }},
    {23, "Dönem Başı Envanter",
     [](const TransferContext& c) { return Transferred(c, 16) && Is(c, 16, 1, words::kCreate); },
     [](TransferContext& c) { TransferLedgerInventory(c, true); }},
    {24, "Personel Yönetici Kartları", nullptr,
     [](TransferContext& c) { CopyPersonnelManagerCards(c); }},
    {25, "Personel İşyeri Kartı", nullptr,
     [](TransferContext& c) { CopyPersonnelWorkplaceCards(c); }},
    {26, "Personel Sicil Kartları", nullptr,
     [](TransferContext& c) { CopyPersonnelCards(c); }},
    {27, "Personel Puantaj Bilgileri",
     [](const TransferContext& c) { return Transferred(c, 12); },
     [](TransferContext& c) { CarryCumulativePayroll(c, CarryPayroll); }},
    {28, "POS Ayarları", nullptr, [](TransferContext& c) { CopyPosSettings(c); }},
    {29, "POS Kredi Tanımları", nullptr,
     [](TransferContext& c) { CopyPosCreditDefinitions(c); }},
    {30, "POS Kasa Kartı", nullptr, [](TransferContext& c) { CopyPosTillCards(c); }},
    {31, "POS Kasiyer Kartı", nullptr, [](TransferContext& c) { CopyPosCashierCards(c); }},
    {32, "Yazarkasa Kartları", nullptr,
     [](TransferContext& c) { CopyCashRegisterCards(c); }},
    {33, "Parametreler", nullptr, Parameters},
    {34, "Arıza Kartları", nullptr, [](TransferContext& c) { CopyFaultDefinitions(c); }},
    {35, "Servis Seri Kartları", nullptr, [](TransferContext& c) { CopyServiceSerialCards(c); }},
    {36, "Bakim Anlaşmaları", nullptr,
     [](TransferContext& c) { CopyMaintenanceAgreements(c); }},
    {37, "El Terminali Yetkileri", nullptr,
     [](TransferContext& c) { CopyHandTerminalRights(c); }},
    {38, "Rota Kartları", nullptr, [](TransferContext& c) { CopyRouteCards(c); }},
}};
// clang-format on

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const DispatchStep> DispatchSteps() { return kSteps; }

bool StepRuns(const DispatchStep& step, const TransferContext& ctx) {
  // A null condition always runs; otherwise the condition decides on the context as it is now.
  return step.condition == nullptr || step.condition(ctx);
}

void DispatchCardsAndBalances(TransferContext& ctx) {
  // The stock openings' costs read the source only: worked out while the stock cards are copied.
  constexpr int kStockCardsStep = 4, kStockBalancesStep = 5;
  std::shared_ptr<StockCostsAhead> stockCosts;
  for (const DispatchStep& step : kSteps) {
    // Every step is a stage of the overall bar, also one without work this time.
    ctx.Progress.NextStage();
    if (!StepRuns(step, ctx)) continue;
    // The table lists the steps by number, so step 5 sits at index 4. The costs start only when
    // step 5 will run, and before step 4's own routine copies the stock cards.
    if (step.number == kStockCardsStep && StepRuns(kSteps[kStockBalancesStep - 1], ctx))
      stockCosts = StartStockCostsAhead(ctx, ctx.In.Options.Trees().cards, Row(ctx, 2, 2));
    if (step.number == kStockBalancesStep) {
      // Step 5 gets the costs started at step 4, or null if they were never started; reset
      // releases them once the balances are done.
      StockBalancesWith(ctx, stockCosts.get());
      stockCosts.reset();
    } else {
      step.routine(ctx);
    }
  }
}

void CarryCumulativePayroll(TransferContext& ctx, PayrollPass pass) {
  // The delete is not committed on its own; the outcome of both passes decides its fate.
  ctx.TargetLookupQuery.Execute("Delete From PERS_PUANTAJ_AYLIK_DEVIR");
  // The && means the cumulative pass is called only when the first pass returns true.
  const bool ok = pass(ctx, false) && pass(ctx, true);
  if (ok) {
    // The retaining commit and rollback keep the target's transaction usable for the steps that
    // follow.
    ctx.New.CommitRetaining();
  } else {
    ctx.Out.ReportLines.emplace_back(run_text::kPayrollNotCarried);
    ctx.New.RollbackRetaining();
  }
}

std::vector<int> ParameterSectionsToCopy(bool mandatoryDone, bool chartCopied) {
  if (!mandatoryDone) return {kAllParameterSections};
  if (chartCopied) return {10300, 10302, kAllParameterSections};
  // An empty list leaves the parameters step with nothing to copy, though its stage still counts.
  return {};
}

}  // namespace devir
