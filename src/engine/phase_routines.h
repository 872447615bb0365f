// The phase routines a run calls: card families, opening balances, portfolios, payroll and the
// pruning of a copied database. Each is defined by the file of its family (src/cards,
// src/balances, src/post); a routine whose family is not built yet is a no-op in
// engine/pending_phases.cpp, and building the family means moving its definition out of there.
//
// Routines take the run's context first. `commit` is the flag the dispatcher always passes as
// true; a success flag is returned where the family has one (the run reads it only where the
// dispatcher says so).
#pragma once

#include <string_view>

namespace devir {

struct TransferContext;
struct OptionNode;
struct OptionTree;

// Mandatory reference cards (currencies, users, groups, depots, chart of accounts, VAT, ...).
void MandatoryCards(TransferContext& ctx);
// Users' personal settings (numbering, grid filters, reports, form settings).
void TransferUserSettings(TransferContext& ctx);

// Card families, in the order the dispatcher calls them.
bool CopyExciseCards(TransferContext& ctx, bool commit);
bool CopySalesmanCards(TransferContext& ctx, bool commit);
// cardType 'S' stock cards, 'H' service and expense cards.
bool CopyStockCards(TransferContext& ctx, char cardType, bool commit);
bool CopyCurrentAccountCards(TransferContext& ctx, bool commit);
bool CopyPriceLists(TransferContext& ctx);
bool CopyCashCards(TransferContext& ctx, bool commit);
bool CopyBankAccountCards(TransferContext& ctx, bool commit);
bool CopyFixedAssetCards(TransferContext& ctx, bool commit);
bool CopyProductionRecipes(TransferContext& ctx, bool commit);
bool CopyLedgerAccountCards(TransferContext& ctx, bool commit);
bool CopyPersonnelManagerCards(TransferContext& ctx, bool commit);
bool CopyPersonnelWorkplaceCards(TransferContext& ctx, bool commit);
bool CopyPersonnelCards(TransferContext& ctx, bool commit);
bool CopyPosSettings(TransferContext& ctx, bool commit);
bool CopyPosCreditDefinitions(TransferContext& ctx, bool commit);
bool CopyPosTillCards(TransferContext& ctx, bool commit);
bool CopyPosCashierCards(TransferContext& ctx, bool commit);
bool CopyCashRegisterCards(TransferContext& ctx, bool commit);
inline constexpr int kAllParameterSections = -1;
bool CopyParameters(TransferContext& ctx, int section);
bool CopyFaultDefinitions(TransferContext& ctx);
bool CopyServiceSerialCards(TransferContext& ctx);
bool CopyMaintenanceAgreements(TransferContext& ctx);
bool CopyHandTerminalRights(TransferContext& ctx, bool commit);
bool CopyRouteCards(TransferContext& ctx, bool commit);

// Opening balances.
// Whether the source holds a closing voucher (type 50) in the closing period's last month.
bool ClosingVoucherExists(TransferContext& ctx);
void OpeningVoucherFromClosing(TransferContext& ctx);
void OpeningVoucherFromTrialBalance(TransferContext& ctx);
// `firstRow` is the "Eksi Bakiyeler" row under "Stok Kartları" of `tree`; the routine reads it
// and the cost rows after it.
void TransferStockBalances(TransferContext& ctx, const OptionTree& tree, const OptionNode& firstRow,
                           char cardType);
bool TransferLedgerInventory(TransferContext& ctx, bool commitEvery300);
// `mode` is the value of "Bakiye Aktarım Şekli".
void TransferCariBalances(TransferContext& ctx, std::string_view mode);
// The instalment-bond test: unpaid instalments tied to customer bond cards whose bond payroll is
// dated before the transfer date.
bool InstallmentBondsExist(TransferContext& ctx);
void TransferCashBalances(TransferContext& ctx);
void TransferBankBalances(TransferContext& ctx);
bool TransferPosPending(TransferContext& ctx);
// kind is the CSKART.TIP character ('0', '2' cheques; '1', '3' bonds); `cardRow` is the family's
// option row, nullptr in a movement run.
bool TransferCheques(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                     bool commit, bool endorsed, int endorsedDayCount);
bool TransferBonds(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                   bool commit, bool endorsed, int endorsedDayCount);
// The carried months (mainPass false) or the cumulative rows (mainPass true) of the payroll.
bool CarryPayroll(TransferContext& ctx, bool mainPass);

// Removes from a copied database what lies before the transfer date.
void PruneMovements(TransferContext& ctx);

}  // namespace devir
