// Fiscal cash registers (YAZARKASA), matched by register number and linked under "160".
#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

bool CopyCashRegisterCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "YAZARKASA";
  family.part = "Yazarkasa Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Yazarkasa Kartları");
  family.matchKey = "KASANO=:KASANO";
  family.generator = "YAZARKASA_ID_GEN";
  family.linkNo = LinkNo::kCashRegisters;
  family.auditId = 1039;
  family.foreignKeys = {{"SUBEID", LinkNo::kBranches}, {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  return CopyCards(ctx, family);
}

}  // namespace devir
