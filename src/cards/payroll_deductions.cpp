// Social-security deduction rates (PERS_SSK_KESINTI): replaced as a whole in every run, rows
// keeping their IDs, no links.
#include "cards/mandatory_cards.h"
#include "engine/record_copier.h"

namespace devir {

bool TransferSskDeductions(TransferContext& ctx) {
  ctx.StartStep(kMandatoryPart, "Personel SSK Kesintileri Aktarılıyor");
  return RecordCopier(ctx).CopyTable("PERS_SSK_KESINTI", "PERS_SSK_KESINTI", true, false);
}

}  // namespace devir
