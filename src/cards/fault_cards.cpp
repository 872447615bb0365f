// Fault cards of the technical service (TEKSER_ARIZA_TANIM), matched by code and linked under
// "190", with the parts and labour each repair takes (TEKSER_ARIZA_HAREKET). A card is carried
// only when every stock card its lines name has a target card; its lines keep their IDs.
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

namespace {

constexpr const char* kLineCards = "Select KARTID from TEKSER_ARIZA_HAREKET Where OWNERID=:OWNERID";

bool LinesLinked(CardRow& row) {
  TransferContext& ctx = row.ctx;
  const db::Value card[] = {row.sourceId};
  ctx.SourceDetailQuery.Open(kLineCards, card);
  bool linked = true;
  const auto reading = ctx.SourceDetailQuery.Read();
  while (linked && ctx.SourceDetailQuery.Next())
    linked = ctx.Links.LinkTarget(LinkNo::kStockCards, ctx.SourceDetailQuery[0].AsInt(-1)) != -1;
  ctx.SourceDetailQuery.Close();
  return linked;
}

// The card's lines beside those the target card has, keeping their IDs; a line whose ID the
// target already uses takes a new one. A line an earlier run carried to this card (same number
// and stock card) is passed over.
void CopyLines(CardRow& row) {
  TransferContext& ctx = row.ctx;
  RecordCopier& copier = row.copier;
  const int cardId = row.targetId;
  RowCopy lines;
  lines.table = "TEKSER_ARIZA_HAREKET";
  lines.where = "OWNERID=:OWNERID";
  lines.params = {row.sourceId};
  lines.clashGenerator = "TEKSER_ARIZA_HAREKET_ID_GEN";
  lines.ownerColumn = "OWNERID";
  lines.ownerId = cardId;
  lines.foreignKeys = {{"KARTID", LinkNo::kStockCards},
                       {"BIRIMID", LinkNo::kGroups},
                       {"FIYATADIID", LinkNo::kGroups}};
  lines.rowHook = [&ctx, &copier, cardId](const WorkQuery& source, db::Statement&) {
    const db::Value key[] = {cardId, source["SIRANO"],
                             ctx.Links.LinkTarget(LinkNo::kStockCards, source["KARTID"].AsInt(-1))};
    return copier.LookupId(ctx.TargetLookupQuery, "TEKSER_ARIZA_HAREKET",
                           "OWNERID=:OWNERID AND SIRANO=:SIRANO AND KARTID=:KARTID", "ID", key) < 0;
  };
  CopyRowsGuarded(ctx, lines);
}

}  // namespace

bool CopyFaultDefinitions(TransferContext& ctx) {
  CardFamily family;
  family.table = "TEKSER_ARIZA_TANIM";
  family.part = "Arıza Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Arıza Kartları");
  family.matchKey = "Kod=:KOD";
  family.generator = "TEKSER_ARIZA_TANIM_ID_GEN";
  family.linkNo = LinkNo::kFaultDefinitions;
  family.auditId = 1043;
  family.foreignKeys = {{"YETKIKODID", LinkNo::kAuthorizationCodes}};
  family.insertable = LinesLinked;
  family.afterInsert = CopyLines;
  family.onCounterpart = [](CardRow& row) {
    if (row.writing) CopyLines(row);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
