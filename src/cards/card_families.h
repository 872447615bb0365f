// The card families the dispatcher runs after the mandatory cards, in its order. Each takes the
// run's context first; `commit` is the flag the dispatcher always passes as true, and the success
// flag is read only where the dispatcher says so. A family that is not built yet adds a line to
// the run's report naming what it did not carry (cards/pending_families.cpp).
#pragma once

#include "engine/transfer_context.h"

namespace devir {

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

}  // namespace devir
