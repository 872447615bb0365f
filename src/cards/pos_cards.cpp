// POS cash desks (POSKASA, linked under "141"), matched by their number and all three exchange
// folders, and POS cashiers (POSKASIYER, linked under "142"), matched by code.
#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

bool CopyPosTillCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "POSKASA";
  family.part = "POS Kasa Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "POS Kasa Kartı");
  family.matchKey =
      "KASANO=:KASANO AND DATAPATH=:DATAPATH AND MSGPATH=:MSGPATH AND HARPATH=:HARPATH";
  family.generator = "POSKASA_ID_GEN";
  family.linkNo = LinkNo::kPosTills;
  family.auditId = 1036;
  family.foreignKeys = {{"DEPOID", LinkNo::kDepots},
                        {"CARIID", LinkNo::kCurrentAccounts},
                        {"AYARID", LinkNo::kPosSettings},
                        {"SUBEID", LinkNo::kBranches},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  return CopyCards(ctx, family);
}

bool CopyPosCashierCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "POSKASIYER";
  family.part = "POS Kasiyer Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "POS Kasiyer Kartı");
  family.matchKey = "KOD=:KOD";
  // Cashiers share their generator with the cashier movements.
  family.generator = "POSKASIYER_HAR_ID_GEN";
  family.linkNo = LinkNo::kPosCashiers;
  family.auditId = 1037;
  family.foreignKeys = {{"CARIID", LinkNo::kCurrentAccounts},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  return CopyCards(ctx, family);
}

}  // namespace devir
