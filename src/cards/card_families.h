// The card families the dispatcher runs after the mandatory cards, in its order. Each takes the
// run's context first and commits its rows as it goes; the success flag is read only where the
// dispatcher says so.
#pragma once

#include "engine/transfer_context.h"

namespace devir {

bool CopyExciseCards(TransferContext& ctx);
bool CopySalesmanCards(TransferContext& ctx);
// cardType 'S' stock cards, 'H' service and expense cards.
bool CopyStockCards(TransferContext& ctx, char cardType);
bool CopyCurrentAccountCards(TransferContext& ctx);
bool CopyPriceLists(TransferContext& ctx);
bool CopyCashCards(TransferContext& ctx);
bool CopyBankAccountCards(TransferContext& ctx);
bool CopyFixedAssetCards(TransferContext& ctx);
bool CopyProductionRecipes(TransferContext& ctx);
bool CopyLedgerAccountCards(TransferContext& ctx);
bool CopyPersonnelManagerCards(TransferContext& ctx);
bool CopyPersonnelWorkplaceCards(TransferContext& ctx);
bool CopyPersonnelCards(TransferContext& ctx);
bool CopyPosSettings(TransferContext& ctx);
bool CopyPosCreditDefinitions(TransferContext& ctx);
bool CopyPosTillCards(TransferContext& ctx);
bool CopyPosCashierCards(TransferContext& ctx);
bool CopyCashRegisterCards(TransferContext& ctx);
inline constexpr int kAllParameterSections = -1;
bool CopyParameters(TransferContext& ctx, int section);
bool CopyFaultDefinitions(TransferContext& ctx);
bool CopyServiceSerialCards(TransferContext& ctx);
bool CopyMaintenanceAgreements(TransferContext& ctx);
bool CopyHandTerminalRights(TransferContext& ctx);
bool CopyRouteCards(TransferContext& ctx);

}  // namespace devir
