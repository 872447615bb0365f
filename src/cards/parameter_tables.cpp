// The tables that belong to parameter sections and travel with them: exchange-rate links,
// withholding definitions, personnel extra payments and the barcode counter. Each replaces the
// target's, so carrying a section again does not double them.
#include <stdexcept>

#include "cards/card_copy.h"
#include "cards/parameters.h"

namespace devir {

namespace {

// The source table's rows replace the target's when the source has any.
void ReplaceTable(TransferContext& ctx, RowCopy copy) {
  RecordCopier copier(ctx);
  try {
    if (copier.CountRows(ctx.SourceDetailQuery, copy.table, "1=1") == 0) return;
    ctx.TargetDetailQuery.Execute("Delete from " + copy.table);
    CopyRows(ctx, copy);
  } catch (const std::runtime_error& e) {
    NoteIgnoredError(ctx, copy.table, e);
  }
}

}  // namespace

void CopyExchangeRateLinks(TransferContext& ctx) {
  RowCopy headers;
  headers.table = "KUR_BAGLANTI1";
  headers.generator = "KUR_BAGLANTI1_ID_GEN";
  headers.linkNo = LinkNo::kCurrencyLinks;
  ReplaceTable(ctx, headers);
  RowCopy lines;
  lines.table = "KUR_BAGLANTI2";
  lines.generator = "KUR_BAGLANTI2_ID_GEN";
  lines.foreignKeys = {{"DOVIZID", LinkNo::kCurrencies},
                       {"KURYERIID", LinkNo::kGroups},
                       {"KURBAG1ID", LinkNo::kCurrencyLinks}};
  ReplaceTable(ctx, lines);
}

void CopyWithholding(TransferContext& ctx) {
  RowCopy withholding;
  withholding.table = "TEVKIFAT";
  withholding.generator = "TEVKIFAT_ID_GEN";
  withholding.foreignKeys = {{"MUHHES_KDV_ALIS", LinkNo::kLedgerAccounts},
                             {"MUHHES_TEVKDV_ALIS", LinkNo::kLedgerAccounts},
                             {"MUHHES_KDV_SATIS", LinkNo::kLedgerAccounts},
                             {"MUHHES_TEVKDV_SATIS", LinkNo::kLedgerAccounts}};
  ReplaceTable(ctx, withholding);
}

void CopyPersonnelExtraPayments(TransferContext& ctx) {
  RecordCopier(ctx).CopyTable("PERS_EKODEME_KESINTI", "PERS_EKODEME_KESINTI", true, false);
}

void CopyBarcodeCounter(TransferContext& ctx) {
  RecordCopier copier(ctx);
  const int64_t value = copier.GetGenerator(ctx.SourceCountQuery, "KOD_OTOMATIK_BARKOD");
  copier.SetGenerator(ctx.TargetLookupQuery, "KOD_OTOMATIK_BARKOD", value);
}

}  // namespace devir
