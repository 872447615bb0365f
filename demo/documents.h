// Trading documents of the demo: invoices and waybills with their stock lines, the current
// movement and open items they raise, and their accounting voucher. Orders and the daily
// document loop (stock_movements.cpp, orders_production.cpp) build on it.
#pragma once

#include <vector>

#include "demo/generator.h"
#include "demo/postings.h"

namespace devir::demo {

struct DocLine {
  const StockCard* card;
  int depot;
  int64_t qty;  // thousandths of the line's unit
  bool secondUnit = false;
  int64_t price;         // cents per line unit in the document's currency
  int64_t discount = 0;  // cents of the line
  int order = -1, orderLine = -1;
  bool valueOnly = false;
};

struct TradeDoc {
  int type = doc::kSale;
  db::Date date;
  db::Time time;
  const CurrentAccount* account = nullptr;
  int currency = -1;
  bool vatIncluded = false;
  int docDiscountPercent = 0;
  int instalments = 0;  // open items a month apart; 0 one item
  int dueDays = 0;
  bool cancelled = false;
  std::vector<DocLine> lines;
};

// Input documents raise stock, output documents lower it.
inline bool IsInput(int type) {
  return type == doc::kPurchase || type == doc::kSaleReturn || type == doc::kRetailReturn ||
         type == doc::kPriceDifference;
}

// An invoice with its own lines. Returns its ID.
int WriteInvoice(Gen& g, const TradeDoc& d);
// A waybill; when `invoiceDate` is set, the invoice made from it later (its lines stay the
// waybill's). Returns the waybill's ID.
int WriteWaybill(Gen& g, const TradeDoc& d, const db::Date* invoiceDate);

// Lines of a sale from `depot`: cards that have stock there, in quantities it covers. A price
// in the document's currency. Fewer lines (or none) when the depot runs short.
std::vector<DocLine> SaleLines(Gen& g, Rng& rng, int depot, int count, int currency,
                               const db::Date& date);
// Lines of a purchase into `depot`.
std::vector<DocLine> PurchaseLines(Gen& g, Rng& rng, int depot, int count, int currency,
                                   const db::Date& date);
// The branch a depot belongs to.
int BranchOf(const Gen& g, int depot);
// Customers or suppliers to trade with on a day (inactive accounts traded only early on).
const CurrentAccount& Partner(Gen& g, Rng& rng, bool customer, const db::Date& date);

// One day of orders and of production (orders_production.cpp).
void WriteOrders(Gen& g, Rng& rng, const db::Date& date);
void WriteProduction(Gen& g, Rng& rng, const db::Date& date);

}  // namespace devir::demo
