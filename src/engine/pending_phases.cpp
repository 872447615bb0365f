// Phase routines whose families are not built yet: each does nothing and reports success, so a
// run goes through every step in its order. A family's own file replaces its entry here.
#include "engine/phase_routines.h"

namespace devir {

// Copies nothing and ignores the commit flag; returning success lets the caller go on as if the
// family were done.
bool CopyExciseCards(TransferContext&, bool) { return true; }
bool CopySalesmanCards(TransferContext&, bool) { return true; }
bool CopyStockCards(TransferContext&, char, bool) { return true; }
bool CopyCurrentAccountCards(TransferContext&, bool) { return true; }
bool CopyPriceLists(TransferContext&) { return true; }
bool CopyCashCards(TransferContext&, bool) { return true; }
bool CopyBankAccountCards(TransferContext&, bool) { return true; }
bool CopyFixedAssetCards(TransferContext&, bool) { return true; }
bool CopyProductionRecipes(TransferContext&, bool) { return true; }
bool CopyLedgerAccountCards(TransferContext&, bool) { return true; }
bool CopyPersonnelManagerCards(TransferContext&, bool) { return true; }
bool CopyPersonnelWorkplaceCards(TransferContext&, bool) { return true; }
bool CopyPersonnelCards(TransferContext&, bool) { return true; }
bool CopyPosSettings(TransferContext&, bool) { return true; }
bool CopyPosCreditDefinitions(TransferContext&, bool) { return true; }
bool CopyPosTillCards(TransferContext&, bool) { return true; }
bool CopyPosCashierCards(TransferContext&, bool) { return true; }
bool CopyCashRegisterCards(TransferContext&, bool) { return true; }
// The section is ignored, kAllParameterSections included.
bool CopyParameters(TransferContext&, int) { return true; }
bool CopyFaultDefinitions(TransferContext&) { return true; }
bool CopyServiceSerialCards(TransferContext&) { return true; }
bool CopyMaintenanceAgreements(TransferContext&) { return true; }
bool CopyHandTerminalRights(TransferContext&, bool) { return true; }
bool CopyRouteCards(TransferContext&, bool) { return true; }

// Always false, so a caller choosing by this test is told the source has no closing voucher.
bool ClosingVoucherExists(TransferContext&) { return false; }
void OpeningVoucherFromClosing(TransferContext&) {}
void OpeningVoucherFromTrialBalance(TransferContext&) {}
// Ignores the option tree and its row, so no stock opening balance is written.
void TransferStockBalances(TransferContext&, const OptionTree&, const OptionNode&, char) {}
bool TransferLedgerInventory(TransferContext&, bool) { return true; }
void TransferCariBalances(TransferContext&, std::string_view) {}
// Always false: the instalment-bond test finds no instalments.
bool InstallmentBondsExist(TransferContext&) { return false; }
void TransferCashBalances(TransferContext&) {}
void TransferBankBalances(TransferContext&) {}
// Reports success without carrying any POS collection.
bool TransferPosPending(TransferContext&) { return true; }
// All arguments are ignored, including the nullptr cardRow of a movement run.
bool TransferCheques(TransferContext&, char, const OptionNode*, int, bool, bool, int) {
  return true;
}
bool TransferBonds(TransferContext&, char, const OptionNode*, int, bool, bool, int) { return true; }
// Returns true for both the main pass and the months pass without writing any payroll rows.
bool CarryPayroll(TransferContext&, bool) { return true; }

// Removes nothing: a copied database keeps its movements dated before the transfer date.
void PruneMovements(TransferContext&) {}

}  // namespace devir
