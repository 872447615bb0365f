// Two families whose rows keep their own key instead of drawing a new ID: departments
// (DEPARTMAN, known to other cards by their number NOSU, which the link records) and barcode
// PLU layouts (BARKOD_PLU, inserted under their source ID).
#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

bool TransferDepartments(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("DEPARTMAN", "Departmanlar Aktarılıyor");
  family.matchKey = "NOSU=:NOSU";
  family.matchColumn = "NOSU";
  family.idColumn = "NOSU";
  family.linkNo = LinkNo::kDepartments;
  family.foreignKeys = {{"KDVID", LinkNo::kVatRates}};
  return CopyCards(ctx, family);
}

bool TransferBarcodePlu(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("BARKOD_PLU", "Barkod PLU Bilgileri Aktarılıyor");
  family.matchKey = "TIPI=:TIPI AND ONKOD=:ONKOD";
  family.linkNo = LinkNo::kBarcodePlu;
  return CopyCards(ctx, family);
}

}  // namespace devir
