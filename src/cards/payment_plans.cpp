// Active payment plans (OT_PLAN), matched by code or name. A new plan takes its instalment lines
// (OT_PLAN_HAR); a matched plan keeps its own.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/mandatory_cards.h"

namespace devir {

bool TransferPaymentPlans(TransferContext& ctx) {
  CardFamily family = MandatoryFamily("OT_PLAN", "Ödeme Planları Aktarılıyor");
  family.filter = "DURUM=1";
  family.matchKey = "KOD=:KOD OR ADI=:ADI";
  family.generator = "OT_PLAN_ID_GEN";
  family.linkNo = LinkNo::kPaymentPlans;
  family.foreignKeys = {{"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.afterInsert = [](CardRow& row) {
    RowCopy lines;
    lines.table = "OT_PLAN_HAR";
    lines.where = "OTPLANID=" + std::to_string(row.sourceId);
    lines.generator = "OT_PLAN_HAR_ID_GEN";
    lines.ownerColumn = "OTPLANID";
    lines.ownerId = row.targetId;
    // A failing line ends the lines of this plan; the plan itself stays.
    try {
      CopyRows(row.ctx, lines);
    } catch (const std::runtime_error& e) {
      NoteIgnoredError(row.ctx, "OT_PLAN_HAR", e);
    }
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
