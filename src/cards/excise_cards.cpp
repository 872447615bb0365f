// Excise cards (OTV), all of them, matched by code and linked under "210", and then their rate
// lines (OTV_HAR). The family runs only when its row says so: otherwise it writes no links at
// all, so that the excise references of the cards carried after it are none.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"

namespace devir {

namespace {

constexpr const char* kCaption = "ÖTV Kartları";
// A line the target's card already has (same start date and unit) is not added again, so that a
// repeat run does not double the rates of the cards it matches.
constexpr const char* kSameLine =
    "OTVID=:OTVID AND BASTARIH IS NOT DISTINCT FROM :BASTARIH AND BIRIMID=:BIRIMID";

// The lines of every source card that has a target card. An error ends them and is reported.
void CopyExciseLines(TransferContext& ctx) {
  ctx.Progress.Report({.info = "ÖTV Hareketleri Aktarılıyor"});
  RecordCopier copier(ctx);
  RowCopy lines;
  lines.table = "OTV_HAR";
  lines.generator = "OTV_HAR_ID_GEN";
  lines.foreignKeys = {{"OTVID", LinkNo::kExcise}, {"BIRIMID", LinkNo::kGroups}};
  lines.rowHook = [&ctx, &copier](const WorkQuery& source, db::Statement&) {
    const db::Value key[] = {ctx.Links.LinkTarget(LinkNo::kExcise, source["OTVID"].AsInt(-1)),
                             source["BASTARIH"],
                             ctx.Links.LinkTarget(LinkNo::kGroups, source["BIRIMID"].AsInt(-1))};
    if (key[0].AsInt() <= 0) return false;
    return copier.LookupId(ctx.TargetLookupQuery, "OTV_HAR", kSameLine, "ID", key) < 0;
  };
  try {
    CopyRows(ctx, lines);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, "OTV_HAR", e);
    ctx.Out.ReportLines.emplace_back("ÖTVHareket tanımları aktarılamadı!");
  }
}

}  // namespace

bool CopyExciseCards(TransferContext& ctx) {
  const OptionNode* option = CardOption(ctx, kCaption);
  if (!TransferOn(option)) return true;

  CardFamily family;
  family.table = "OTV";
  family.part = kCaption;
  family.info = "Kartlar Devrediliyor";
  family.option = option;
  family.matchKey = "KOD=:KOD";
  family.generator = "OTV_ID_GEN";
  family.linkNo = LinkNo::kExcise;
  family.auditId = 1054;
  family.foreignKeys = {
      {"MUHHES_ALIS", LinkNo::kLedgerAccounts},     {"MUHHES_SATIS", LinkNo::kLedgerAccounts},
      {"MUHHES_ALISIADE", LinkNo::kLedgerAccounts}, {"MUHHES_SATISIADE", LinkNo::kLedgerAccounts},
      {"MUHHES_OTVIND", LinkNo::kLedgerAccounts},   {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  // Lines of a family that stopped at a failing card would be rolled back with it.
  family.finish = [&ctx](bool ok) {
    if (ok) CopyExciseLines(ctx);
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
