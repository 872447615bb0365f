#include "balances/opening_balances.h"

namespace devir {

void CreateAccountingOpeningVoucher(TransferContext& ctx) {
  if (ClosingVoucherExists(ctx))
    OpeningVoucherFromClosing(ctx);
  else
    OpeningVoucherFromTrialBalance(ctx);
}

}  // namespace devir
