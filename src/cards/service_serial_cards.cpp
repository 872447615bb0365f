// Serial-number cards of the technical service (TEKNIK_SERVIS_SERI), matched by serial number
// and the translated stock card, linked under "191". A card whose stock card has no target card
// is not carried.
#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

bool CopyServiceSerialCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "TEKNIK_SERVIS_SERI";
  family.part = "Servis Seri Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Servis Seri Kartları");
  family.matchKey = "SERINO=:SERINO and STOKID=:STOKID";
  family.matchTranslated = true;
  family.requiredKey = "STOKID";
  family.generator = "TEKNIK_SERVIS_SERI_ID_GEN";
  family.linkNo = LinkNo::kServiceSerials;
  family.auditId = 1042;
  family.foreignKeys = {{"STOKID", LinkNo::kStockCards},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  return CopyCards(ctx, family);
}

}  // namespace devir
