// The opening balances both kinds of run write: the accounting opening voucher, stock, current
// accounts with their open items, cash, bank and pending POS collections, cheques and bonds, the
// small-business ledger inventory and the personnel payroll carried over. Each takes the run's
// context first.
#pragma once

#include <memory>
#include <string_view>

#include "engine/transfer_context.h"

namespace devir {

// Whether the source holds a closing voucher (type 50) in the closing period's last month.
bool ClosingVoucherExists(TransferContext& ctx);
// The target's default branch: the first branch marked default for a user, else 1.
int DefaultBranch(TransferContext& ctx);
void OpeningVoucherFromClosing(TransferContext& ctx);
void OpeningVoucherFromTrialBalance(TransferContext& ctx);
// The accounting opening voucher: from the closing voucher when the source has one in the
// closing period's last month, otherwise from the trial balance.
void CreateAccountingOpeningVoucher(TransferContext& ctx);

// `firstRow` is the "Eksi Bakiyeler" row under "Stok Kartları" of `tree`; the routine reads it
// and the cost rows after it. `costsAhead`, when given, holds the costs worked out ahead.
class StockCostsAhead;
void TransferStockBalances(TransferContext& ctx, const OptionTree& tree, const OptionNode& firstRow,
                           char cardType, StockCostsAhead* costsAhead = nullptr);
// The stock costs need only the source: they are worked out on an attachment of their own to it
// while the run goes on with other work (a movement run prunes its copy, a cards run copies the
// stock cards), and the stock openings take them from there. Nothing when no second attachment
// can be made. Its end stops the work and waits for it.
std::shared_ptr<StockCostsAhead> StartStockCostsAhead(TransferContext& ctx, const OptionTree& tree,
                                                      const OptionNode& firstRow);
bool TransferLedgerInventory(TransferContext& ctx, bool commitEvery300);
// `mode` is the value of "Bakiye Aktarım Şekli".
void TransferCariBalances(TransferContext& ctx, std::string_view mode);
// The instalment-bond test: unpaid instalments tied to customer bond cards whose bond payroll is
// dated before the transfer date.
bool InstallmentBondsExist(TransferContext& ctx);
void TransferCashBalances(TransferContext& ctx);
void TransferBankBalances(TransferContext& ctx);
bool TransferPosPending(TransferContext& ctx);
// kind is the CSKART.TIP character ('0', '2' cheques; '1', '3' bonds); `cardRow` is the family's
// option row, nullptr in a movement run.
bool TransferCheques(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                     bool commit, bool endorsed, int endorsedDayCount);
bool TransferBonds(TransferContext& ctx, char kind, const OptionNode* cardRow, int dayCount,
                   bool commit, bool endorsed, int endorsedDayCount);
// The carried months (mainPass false) or the cumulative rows (mainPass true) of the payroll.
bool CarryPayroll(TransferContext& ctx, bool mainPass);

// The INSERT texts the phases write with column lists of their own, which the run's checks
// compare with the target's tables: the opening stock voucher and its serial-number links, the
// accounting opening voucher and its lines, the ledger inventory's entries, the payroll voucher.
std::string_view StockVoucherInsertSql();
std::string_view SerialLinkInsertSql();
std::string_view AccountingVoucherInsertSql();
std::string_view AccountingLineInsertSql();
std::string_view LedgerEntryInsertSql();
std::string_view PayrollVoucherInsertSql();

}  // namespace devir
