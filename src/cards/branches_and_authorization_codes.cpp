// Branches (SUBE, matched by code) and authorization codes (YETKIKODU, matched by name).
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

bool TransferBranches(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("SUBE", "Şube Bilgileri Aktarılıyor");
  family.matchKey = "KOD=:KOD";
  family.generator = "SUBE_ID_GEN";
  family.linkNo = LinkNo::kBranches;
  return CopyCards(ctx, family);
}

bool TransferAuthorizationCodes(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("YETKIKODU", "Yetki Bilgileri Aktarılıyor");
  family.matchKey = "ADI=:ADI";
  family.generator = "YETKIKODU_ID_GEN";
  family.linkNo = LinkNo::kAuthorizationCodes;
  return CopyCards(ctx, family);
}

}  // namespace devir
