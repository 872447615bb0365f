// What the cheque and bond routines share inside the balances layer: the counterparty of a
// position movement and the re-creation of the instalments a customer bond pays.
#pragma once

#include <string>
#include <string_view>

#include "db/value.h"
#include "engine/transfer_context.h"

namespace devir {

// Who a paper stands with: a current account, bank account or cash box. The first letter of
// `kind` (CSB_HAREKET.CARIBANKA) names the table of `id`: "B" bank account, "C" current
// account, anything else cash box.
struct Counterparty {
  int id = -1;
  std::string name;
  std::string kind = "C";
};

// The target ID of a counterparty: through the link table of the table its kind names.
int TranslateCounterparty(TransferContext& ctx, std::string_view kind, int sourceId);

// The open instalments of current accounts tied to the source bond `sourceCard` are written
// again in the target for `targetCard`: one item per instalment for what is still unpaid, one
// credit item for the bond (due on `bondDue`) closing them all. `counter` is the running number
// the items' FISHARID is made negative from; it grows by 3 per instalment written. The rows count
// as carried under `family` (ODEMETAHSILAT).
void BondInstalments(TransferContext& ctx, std::string_view family, int sourceCard, int targetCard,
                     const db::Value& bondDue, int& counter);

}  // namespace devir
