// Sales routes (ROTA), active ones only, matched by code and linked under "212". A new route
// takes the current accounts it visits (ROTA_CARI); an account that was not carried is none.
#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

bool CopyRouteCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "ROTA";
  family.filter = "Durum=1";
  family.part = "Rota Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Rota Kartları");
  family.matchKey = "Kod=:KOD";
  family.generator = "GEN_ROTA_ID";
  family.linkNo = LinkNo::kRoutes;
  family.auditId = 1057;
  family.foreignKeys.push_back({"PLASIYERID", LinkNo::kSalesmen});
  for (int i = 1; i <= 5; ++i)
    family.foreignKeys.push_back({"OZELGRUP" + std::to_string(i), LinkNo::kGroups});
  family.foreignKeys.push_back({"YETKIKODID", LinkNo::kAuthorizationCodes});
  family.afterInsert = [](CardRow& row) {
    RowCopy stops;
    stops.table = "ROTA_CARI";
    stops.where = "ROTAID=:ROTAID";
    stops.params = {row.sourceId};
    stops.generator = "GEN_ROTA_CARI_ID";
    stops.ownerColumn = "ROTAID";
    stops.ownerId = row.targetId;
    stops.foreignKeys = {{"CARIID", LinkNo::kCurrentAccounts}};
    CopyRowsGuarded(row.ctx, stops);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
