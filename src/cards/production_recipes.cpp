// Production recipes (URTREC), active ones only, with their component lines (URTRECHAR): one
// recipe per stock card, found in the target by the translated card. A recipe is carried only
// whole: its card and every component must have target cards, and a component line that fails
// takes the lines written before it away again. Recipes write no links.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

namespace {

constexpr const char* kComponents = "Select KARTID from URTRECHAR Where URTRECID=:URTRECID";

// True when every component of the source recipe has a target card.
bool ComponentsLinked(CardRow& row) {
  TransferContext& ctx = row.ctx;
  const db::Value recipe[] = {row.sourceId};
  ctx.SourceDetailQuery.Open(kComponents, recipe);
  bool linked = true;
  const auto reading = ctx.SourceDetailQuery.Read();
  while (linked && ctx.SourceDetailQuery.Next())
    linked = ctx.Links.LinkTarget(LinkNo::kStockCards, ctx.SourceDetailQuery[0].AsInt(-1)) >= 0;
  ctx.SourceDetailQuery.Close();
  return linked;
}

// The component lines, under the recipe's new ID, before the recipe itself. A failing line
// leaves no line of the recipe behind, and the recipe is not written.
void CopyComponents(CardRow& row) {
  TransferContext& ctx = row.ctx;
  RowCopy lines;
  lines.table = "URTRECHAR";
  lines.where = "URTRECID=:URTRECID";
  lines.params = {row.sourceId};
  lines.generator = "URTRECHAR_ID_GEN";
  lines.ownerColumn = "URTRECID";
  lines.ownerId = row.newId;
  lines.foreignKeys = {{"KARTID", LinkNo::kStockCards},
                       {"DEPOID", LinkNo::kDepots},
                       {"BIRIMID", LinkNo::kGroups},
                       {"SUBEID", LinkNo::kBranches},
                       {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  if (CopyRowsGuarded(ctx, lines)) return;
  const db::Value recipe[] = {row.newId};
  ctx.TargetLookupQuery.Execute("Delete from URTRECHAR Where URTRECID=:URTRECID", recipe);
  row.skipInsert = true;
}

}  // namespace

bool CopyProductionRecipes(TransferContext& ctx) {
  CardFamily family;
  family.table = "URTREC";
  family.filter = "Durum=1";
  family.part = "Üretim Reçetesi";
  family.info = "Kartlar Devrediliyor";
  // A card that already has a recipe in the target keeps it; a recipe whose card has no target
  // card is not carried.
  family.matchKey = "STOKID=:STOKID";
  family.matchTranslated = true;
  family.requiredKey = "STOKID";
  family.generator = "URTREC_ID_GEN";
  family.auditId = 1007;
  family.foreignKeys = {{"STOKID", LinkNo::kStockCards},
                        {"DEPOID", LinkNo::kDepots},
                        {"BIRIMID", LinkNo::kGroups},
                        {"OZELGRUP1", LinkNo::kGroups},
                        {"OZELGRUP2", LinkNo::kGroups},
                        {"SUBEID", LinkNo::kBranches},
                        {"YETKIKODID", LinkNo::kAuthorizationCodes},
                        {"GENELGRUP1", LinkNo::kGroups},
                        {"GENELGRUP2", LinkNo::kGroups}};
  family.insertable = ComponentsLinked;
  family.beforeInsert = CopyComponents;
  return CopyCards(ctx, family);
}

}  // namespace devir
