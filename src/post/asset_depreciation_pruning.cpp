// Depreciation vouchers at the cut: one whose lines all lie before the transfer date goes (those
// lines stay with their assets, already detached); one dated before it with lines on or after it
// moves onto it, and those lines are detached from the accounting voucher they were posted with.
// Each case is one statement over the table rather than a pass per voucher; a voucher without a
// date counts as dated before the transfer date.
#include "post/pruning.h"
#include "post/pruning_statements.h"

namespace devir {
namespace {

constexpr const char* kHasNewLines =
    "exists (select ID from SBT_KIYMET_AMORTISMAN L where L.SBTFISID=SBT_KIYMET_AMORT_FIS.ID and "
    "L.AMORTISMAN_TARIHI>=:TARIH)";

}  // namespace

bool PruneAssetDepreciation(TransferContext& ctx) {
  PruneStatements prune(ctx);
  prune.Delete("SBT_KIYMET_AMORT_FIS", std::string("not ") + kHasNewLines, "Amortisman Fişleri",
               prune.TransferDate(), false);
  // The lines first: once moved, the voucher's date no longer tells which ones to detach.
  prune.Update("SBT_KIYMET_AMORTISMAN", "MUHFISID=-2",
               "AMORTISMAN_TARIHI>=:AMORTISMAN_TARIHI and exists (select ID from "
               "SBT_KIYMET_AMORT_FIS F where F.ID=SBT_KIYMET_AMORTISMAN.SBTFISID and "
               "(F.TARIH IS NULL OR F.TARIH<:TARIH))",
               "Sabit Kıymet Hareketleri");
  prune.Update("SBT_KIYMET_AMORT_FIS", "TARIH=:TARIH",
               std::string("(TARIH IS NULL OR TARIH<:TARIH) and ") + kHasNewLines,
               "Sabit Kıymet Fişleri");
  return true;
}

}  // namespace devir
