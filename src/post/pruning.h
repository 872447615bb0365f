// The pruning of a movement run: what lies before the transfer date leaves the copied database,
// open orders, planned production and waybills invoiced later move onto the new period, what
// other records still point to is detached, and the monthly totals of the closing period are
// cleared (the rebuild at the end of the run books them again). Works on the target only, apart
// from the technical-service part records, which are read from the source.
#pragma once

#include <functional>
#include <optional>

#include "db/value.h"
#include "engine/transfer_context.h"

namespace devir {

// The whole pruning, in its fixed order. A failing statement ends the run, except in the
// technical-service step, which reports its failure and goes on.
void PruneMovements(TransferContext& ctx);

// Depreciation vouchers: those without a line on or after the transfer date go, those dated
// before it with such lines move onto it and their lines are detached from the accounting
// voucher. True.
bool PruneAssetDepreciation(TransferContext& ctx);

// Technical-service part records that are done with (or waited too long) go, then the documents,
// repair work and faults left without a part. Runs only when the source has part records. False
// when the walk over them failed (reported as "TEKSER_FIS_PARCA tanımları aktarılamadı!").
bool PruneTechnicalService(TransferContext& ctx);

// One technical-service part record as the pruning judges it. Dates are empty when NULL.
struct ServicePart {
  bool cancelled = false;         // IPTAL = 1
  bool delivered = false;         // TESLIM_EDILDI = 1
  bool repaired = false;          // TAMIR_BITTI = 1
  bool atWarranty = false;        // GARANTIDE = 1
  bool backFromWarranty = false;  // GARANTIDEN_GELDI = 1
  std::optional<db::Date> sentToWarrantyOn, backFromWarrantyOn, deliveredOn, repairedOn;
  int invoiceId = -1;  // FATURAID
};

// Whether the record leaves the new period: a cancelled one when all its dates lie before the
// transfer date and it has no invoice (or its invoice is dated before it), a delivered or
// repaired one when that happened before it, one still waiting when it has waited since before
// `waitLimit`. An empty date counts as before any limit. `invoiceDate` and `documentDate` (of its
// service document) are asked only when the record's state needs them.
bool ServicePartGoes(const ServicePart& part, const db::Date& transferDate,
                     const db::Date& waitLimit,
                     const std::function<std::optional<db::Date>()>& invoiceDate,
                     const std::function<std::optional<db::Date>()>& documentDate);

}  // namespace devir
