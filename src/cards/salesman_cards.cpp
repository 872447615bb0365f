// Salesmen (PLASIYER), active ones only, matched by code and linked under "211". A new salesman
// takes his addresses; one the target already has stays as it is.
#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/sub_records.h"

namespace devir {

bool CopySalesmanCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "PLASIYER";
  family.filter = "Durum=1";
  family.part = "Plasiyer Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Plasiyer Kartları");
  family.matchKey = "Kod=:KOD";
  family.generator = "GEN_PLASIYER_ID";
  family.linkNo = LinkNo::kSalesmen;
  family.auditId = 1056;
  for (int i = 1; i <= 5; ++i)
    family.foreignKeys.push_back({"OZELGRUP" + std::to_string(i), LinkNo::kGroups});
  family.foreignKeys.push_back({"YETKIKODID", LinkNo::kAuthorizationCodes});
  family.afterInsert = [](CardRow& row) {
    CopyAddresses(row.ctx, kSalesmanSection, row.sourceId, row.targetId);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
