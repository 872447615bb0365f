// What every document of the demo writes besides its own header: accounting vouchers with
// their lines, current-account movements with their open items, stock movement lines and the
// serial numbers that travel on them. Each keeps the refs up to date (balances, open items,
// stock on hand) so that later documents and the closing voucher agree with what is written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "demo/generator.h"

namespace devir::demo {

// ---- Accounting ----------------------------------------------------------------------------

struct Posting {
  int account;
  int64_t debit = 0, credit = 0;  // cents
  std::string note;
};

struct VoucherOwner {
  int section = -1, type = -1, id = -1;
};

// Writes a balanced accounting voucher; returns its ID (-1 when there is no line).
int PostAccounting(Gen& g, const db::Date& date, int type, const VoucherOwner& owner, int branch,
                   const std::vector<Posting>& lines, const std::string& note);

// ---- Current accounts ----------------------------------------------------------------------

struct CurrentMove {
  int section = section::kCurrentVouchers;
  int type = doc::kDebitNote;
  int owner = -1;  // the voucher or document
  const CurrentAccount* account = nullptr;
  std::string docNo, note;
  db::Date date;
  int side = 0;        // 0 debit, 1 credit
  int64_t amount = 0;  // cents of `currency`
  int currency = -1;
  int64_t localRate = 0;  // 0: the day's rate of the currency
  int branch = -1;
  // Open items: one item due on `due` (default: the date), or `instalments` items a month
  // apart; `bond` ties the items to a bond card.
  db::Date due{0, 0, 0};
  int instalments = 0;
  int bond = -1;
  bool matchable = true;  // false: the items stay open (for example instalments of a bond)
  int itemLine = -1;      // FISHARID of the items when not the movement (a cheque's line)
};

// Writes the movement and its open items; returns the movement ID.
int BookCurrent(Gen& g, const CurrentMove& move);
// The plain case: a movement of a voucher in the account's currency, due on its date.
int BookCurrent(Gen& g, const CurrentAccount& account, int section, int type, int owner,
                const db::Date& date, int side, int64_t amount, int branch,
                const std::string& note);

// The local amount of `cents` of a currency at a rate.
inline int64_t LocalOf(int64_t cents, int64_t rateMillionths) {
  return MulDiv(cents, rateMillionths, 1000000);
}

// A current-account, cash or bank voucher header (CARI_FIS). `card` is the account, box or
// bank account of the section; `other` the counter card (a current account), if any.
struct Voucher {
  int id = -1;  // taken from the generator when -1
  int section = section::kCurrentVouchers;
  int type = doc::kDebitNote;
  db::Date date;
  int card = -1;
  std::string cardName;
  int64_t amount = 0;
  int currency = -1;
  const CurrentAccount* other = nullptr;
  int64_t otherAmount = 0;
  int otherCurrency = -1;
  int posTransfer = -1;
  int accounting = -1;
  int branch = -1;
  std::string note;
  VoucherOwner owner;
};
int WriteVoucher(Gen& g, const Voucher& v);

// ---- Stock lines ---------------------------------------------------------------------------

struct StockLine {
  int section = section::kStockVouchers;
  int type = 0;
  int voucher = -1;                    // STKFISID
  int invoice = -1, invoiceType = -1;  // FATFISID, FATFISTIP
  int order = -1, orderLine = -1;
  db::Date date;
  db::Time time;
  int side = 0;  // 0 input, 1 output
  const StockCard* card = nullptr;
  char cardKind = 0;  // default: the card's own
  int depot = -1, outDepot = -1;
  int account = -1;
  int64_t qty = 0;          // thousandths of the line's unit
  bool secondUnit = false;  // the line is in the card's second unit
  int64_t price = 0;        // cents per line unit, in `currency`
  int currency = -1;
  int64_t discount = 0;     // line discount, cents of the line
  int64_t docDiscount = 0;  // share of the document discount, cents
  bool vatIncluded = false;
  int branch = -1, outBranch = -1;
  std::string note;
  bool countsForStock = true;  // USETRG
  bool cancelled = false;
  bool valueOnly = false;  // adds value but no quantity
  int salesman = -1;
};

struct StockLineResult {
  int id;
  int64_t base;    // VAT base, local cents
  int64_t vat;     // VAT, local cents
  int64_t excise;  // excise, local cents
};

StockLineResult WriteStockLine(Gen& g, const StockLine& line);

// Quantity on hand (base units, thousandths) of a card in a depot, as the lines written so far
// leave it.
int64_t OnHand(const Gen& g, int card, int depot);

// Serial numbers: new ones come in with an input line, sold ones leave with an output line;
// the cards are written at the end with the state their last line left them in.
void SerialsIn(Gen& g, const StockLine& line, int lineId, int count);
// state 1 sold or 3 returned to the supplier: serial numbers in stock in the line's depot
// leave; state 2: sold ones come back into the line's depot.
void SerialsOut(Gen& g, const StockLine& line, int lineId, int count, int state);
void WriteSerialCards(Gen& g);

// An audit row: the card `record` of the suite's table number `table` was entered on `date`.
void Audit(Gen& g, int table, int record, const db::Date& date);

// How many of `perYear` documents fall on one of `days` days.
inline int PerDay(Rng& rng, int perYear, int days) {
  const int64_t scaled = static_cast<int64_t>(perYear) * 1000 / days;
  return static_cast<int>(scaled / 1000 + (rng.Between(0, 999) < scaled % 1000 ? 1 : 0));
}

// A time of the working day.
inline db::Time TimeOf(Rng& rng) { return db::Time::Of(rng.Between(8, 19), rng.Between(0, 59), 0); }

// A document number of the demo: prefix and running number.
std::string DocNumber(const char* prefix, int n);

}  // namespace devir::demo
