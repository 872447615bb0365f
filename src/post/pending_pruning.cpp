// The pruning of a movement run, not built yet: the run's report says that the new company still
// holds what lies before the transfer date.
#include "post/pruning.h"

namespace devir {

void PruneMovements(TransferContext& c) {
  c.ReportLines.emplace_back(
      "Devir tarihinden önceki hareketler silinemedi! Bu adım henüz yapılmadı.");
}

}  // namespace devir
