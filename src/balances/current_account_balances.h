// The two ways the current-account balance phase carries a balance: as monthly totals summed up
// to the closing period's end (one net movement, or a debit and a credit movement, per currency
// and branch), or as the open items of every account after document closing. TransferCariBalances
// (opening_balances.h) picks one.
#pragma once

#include <string_view>
#include <vector>

#include "engine/transfer_context.h"

namespace devir {

// An account's last movement in a currency before the transfer date (LastMovementBefore on
// "Cari_Hareket", then the account and the currency bound). The date is compared as
// "ISLEMTARIHI+0" so that the look-up reads the account's movements through its own index
// instead of walking the date index over every movement before the transfer date.
inline constexpr const char* kCariLastMovement =
    "ISLEMTARIHI+0<:ISLEMTARIHI AND CARIID=:CARIID AND DOVIZID=:DOVIZID";

// Instalments still open, and instalments tied to a customer bond card: the phase carries open
// items when the source holds any, whatever the mode says.
inline constexpr const char* kOpenInstalments =
    "SELECT COUNT(*) FROM ODEMETAHSILAT O WHERE (O.TAKSITNO > -1) AND (O.BA<>2) and "
    "((O.TAKSITCSKARTID=-1 AND O.KALANTUTAR > 0) OR (O.TAKSITCSKARTID>-1 AND (SELECT TIP FROM "
    "CSKART WHERE ID=O.TAKSITCSKARTID)=1))";
// Whether the phase carries open items with the mode ("Bakiye Aktarım Şekli") given.
bool CarriesOpenItems(db::Transaction& source, std::string_view mode);

// Balance mode: "Borç Alacak Aktarılsın" writes a debit and a credit movement, any other mode
// one net movement.
void CariBalanceFromTotals(TransferContext& ctx, std::string_view mode);

// Document closing over the given source accounts: open debit items are closed against open
// credit items of the same currency by closing rows written and committed in the SOURCE.
// Always true: an account that fails is rolled back and passed over.
bool CloseMatchingDocuments(TransferContext& ctx, const std::vector<int>& sourceAccounts);

// Open-item carrying over the given source accounts: each item ODEMETAHSILAT_SELECT reports
// open at the transfer date becomes an opening movement of its own; in a movement run the
// account's closing rows are re-pointed to the new items. False when an error escaped the
// per-account guard.
bool CarryOpenItems(TransferContext& ctx, const std::vector<int>& sourceAccounts);

}  // namespace devir
