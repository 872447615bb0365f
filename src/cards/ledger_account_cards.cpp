// Small-business ledger accounts (ISLDEF_HIZMAS), the income and expense accounts of a business
// that keeps the simplified ledger, matched by code or name and linked under "100"; then the
// declaration definitions of that ledger (kind 1), whose accounts translate through "100".
#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/chart_of_accounts.h"

namespace devir {

bool CopyLedgerAccountCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "ISLDEF_HIZMAS";
  family.part = "İşletme Hesap Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "İşletme Hesap Kartları");
  family.matchKey = "Kod=:KOD or ADI=:ADI";
  family.generator = "ISLDEF_HIZMAS_ID_GEN";
  family.linkNo = LinkNo::kLedgerCards;
  family.auditId = 1023;
  family.foreignKeys = {{"BIRIMID", LinkNo::kGroups},
                        {"KDVID", LinkNo::kVatRates},
                        {"OZELGRUP1", LinkNo::kGroups},
                        {"OZELGRUP2", LinkNo::kGroups},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.finish = [&ctx](bool) { CopyDeclarations(ctx, 1); };
  return CopyCards(ctx, family);
}

}  // namespace devir
