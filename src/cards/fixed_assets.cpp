// Fixed assets (SBT_KIYMET), active ones only, matched by code and linked under "90". A new asset
// takes its media, its depreciation schedule, split at the transfer date into entries posted in
// the old period (marked -2) and entries still to post (no voucher), and its stock movement
// lines. An asset the target already has keeps its own schedule and lines and only takes the
// source's seven ledger accounts.
#include <stdexcept>
#include <string>

#include "cards/card_copy.h"
#include "cards/card_families.h"
#include "cards/sub_records.h"
#include "engine/old_data.h"

namespace devir {

namespace {

constexpr const char* kLedgerAccounts[] = {
    "SBTKIYMETHES_ID", "MHES_AKH_ID",         "MHES_SKH_ID",        "MHES_SKAR_ID",
    "MHES_SZARAR_ID",  "MHES_AMORT_GIDER_ID", "MHES_BIRIK_AMORT_ID"};
constexpr const char* kUpdateAccounts =
    "Update SBT_KIYMET Set SBTKIYMETHES_ID=:SBTKIYMETHES_ID,MHES_AKH_ID=:MHES_AKH_ID,"
    "MHES_SKH_ID=:MHES_SKH_ID,MHES_SKAR_ID=:MHES_SKAR_ID,MHES_SZARAR_ID=:MHES_SZARAR_ID,"
    "MHES_AMORT_GIDER_ID=:MHES_AMORT_GIDER_ID,MHES_BIRIK_AMORT_ID=:MHES_BIRIK_AMORT_ID "
    "Where ID=:ID";

// Voucher references of a depreciation entry: none for an entry of the new period (from the
// transfer date on), -2 for one the old period posted; an entry without a voucher keeps its 0
// and -1.
void SplitAtTransferDate(const db::Date& transferDate, const WorkQuery& source,
                         db::Statement& insert) {
  // An entry without a date belongs to the new period, as the pruning of a movement run leaves it.
  const db::Value& date = source["AMORTISMAN_TARIHI"];
  const bool newPeriod = date.IsNull() || !(date.AsDate() < transferDate);
  if (source["SBTFISID"].AsInt(0) != 0) insert.Set("SBTFISID", newPeriod ? 0 : -2);
  if (source["MUHFISID"].AsInt(-1) != -1) insert.Set("MUHFISID", newPeriod ? -1 : -2);
}

void CopyDepreciation(CardRow& row) {
  RowCopy entries;
  entries.table = "SBT_KIYMET_AMORTISMAN";
  entries.where = "KARTID=:KARTID";
  entries.params = {row.sourceId};
  entries.generator = "SBT_KIYMET_AMORT_ID_GEN";
  entries.ownerColumn = "KARTID";
  entries.ownerId = row.targetId;
  const db::Date transferDate = row.ctx.In.TransferDate;
  entries.rowHook = [transferDate](const WorkQuery& source, db::Statement& insert) {
    SplitAtTransferDate(transferDate, source, insert);
    return true;
  };
  CopyRows(row.ctx, entries);
}

// The asset's stock movement lines (card type 'A'). The documents they came with are not
// carried by a cards run: their references are cleared. An error stops the lines of this asset
// and is otherwise passed over.
void CopyMovementLines(CardRow& row) {
  RowCopy lines;
  lines.table = "STK_FIS_HAR";
  lines.where = "BOLUMID=13500 AND KARTID=:KARTID AND KARTTIPI = 'A'";
  lines.params = {row.sourceId};
  lines.generator = "STK_FIS_HAR_ID_GEN";
  lines.ownerColumn = "KARTID";
  lines.ownerId = row.targetId;
  lines.foreignKeys = {{"BIRIMID", LinkNo::kGroups},
                       {"DOVIZID", LinkNo::kCurrencies},
                       {"DEPOID", LinkNo::kDepots},
                       {"PLASIYERID", LinkNo::kSalesmen},
                       {"SUBEID", LinkNo::kBranches},
                       {"CIKIS_SUBEID", LinkNo::kBranches},
                       {"YETKIKODID", LinkNo::kAuthorizationCodes},
                       {"CARIID", LinkNo::kCurrentAccounts},
                       {"OTVID", LinkNo::kExcise},
                       {"OWNER_STOK_ID", LinkNo::kStockCards}};
  lines.rowHook = [](const WorkQuery&, db::Statement& insert) {
    for (const char* document : {"STKFISID", "FATFISID", "SIPFISID", "SIPHARID", "OTVHARID"})
      insert.Set(document, -1);
    return true;
  };
  try {
    CopyRows(row.ctx, lines);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(row.ctx, "STK_FIS_HAR", e);
  }
}

}  // namespace

bool CopyFixedAssetCards(TransferContext& ctx) {
  CardFamily family;
  family.table = "SBT_KIYMET";
  family.filter = "Durum=1";
  family.part = "Sabit Kıymet Kartları";
  family.info = "Kartlar Devrediliyor";
  family.option = CardOption(ctx, "Sabit Kıymet Kartları");
  family.matchKey = "Kod=:KOD";
  family.generator = "SBT_KIYMET_ID_GEN";
  family.linkNo = LinkNo::kFixedAssets;
  family.auditId = 1033;
  family.foreignKeys = {
      {"BIRIMID", LinkNo::kGroups},          {"DEPARTMANID", LinkNo::kGroups},
      {"KDVID", LinkNo::kVatRates},          {"IND_ALISKDVID", LinkNo::kVatRates},
      {"HES_SATISKDVID", LinkNo::kVatRates}, {"YETKIKODID", LinkNo::kAuthorizationCodes}};
  for (const char* column : kLedgerAccounts)
    family.foreignKeys.push_back({column, LinkNo::kLedgerAccounts});
  for (int i = 1; i <= 10; ++i)
    family.foreignKeys.push_back({"OZELGRUP" + std::to_string(i), LinkNo::kGroups});

  bool named = false;  // undated depreciation entries, named once an asset is written
  family.afterInsert = [&named](CardRow& row) {
    if (!named) ReportNulls(row.ctx, NullPhase::kFixedAssets);
    named = true;
    CopyMedia(row.ctx, kFixedAssetSection, row.sourceId, 0, row.targetId);
    CopyDepreciation(row);
    CopyMovementLines(row);
  };
  family.onCounterpart = [](CardRow& row) {
    if (!row.writing) return;
    db::Statement& update = row.ctx.TargetLookupQuery.Prepare(kUpdateAccounts);
    for (const char* column : kLedgerAccounts) update.Set(column, row.Translated(column));
    update.Set("ID", row.targetId);
    row.ctx.TargetLookupQuery.ExecutePrepared();
  };
  return CopyCards(ctx, family);
}

}  // namespace devir
