// The demo company's stock year, written day by day so that sales never take more than a depot
// holds (except the one card meant to end below zero): the opening vouchers an earlier transfer
// left on 1 January, purchases with rising prices (discounts, VAT-inclusive prices, freight
// lines, value-only price differences), sales in local and foreign currency with instalments,
// returns, waybills invoiced later (some after year end), depot transfers, consumption and
// waste, orders and production. Documents run on into January of the new period.
#include <algorithm>

#include "demo/documents.h"

namespace devir::demo {
namespace {

// Writes a demo company's stock movements. WriteStockMovements splits the active cards into
// tradable ones and the negative card, writes the opening vouchers, and then for each day writes
// each document kind in a fixed order. Trade documents go through WriteLines, which writes one
// stock line per DocLine and sums Totals; FinishInvoice or StockHeader then writes the header,
// accounting voucher and current movement from those totals. SaleLines asks OnHand before it takes
// a card. Inflated raises a price by 40% × day index / 365: 1000 cents on day 182 gives 1199.
int64_t Inflated(const Gen& g, int64_t cents, const db::Date& date) {
  return cents * (1000 + 400 * g.DayIndex(date) / 365) / 1000;
}

// Local amounts are returned unchanged; others are divided by the day's rate over a million:
// 120000 cents at a rate of 30000000 gives 4000.
int64_t InCurrency(const Gen& g, int64_t localCents, int currency, const db::Date& date) {
  return currency == g.r.tl.id ? localCents : MulDiv(localCents, 1000000, g.RateOn(currency, date));
}

// Local cents summed over a document's lines; discount is kept for the header and is not part of
// Local.
struct Totals {
  int64_t goods = 0, services = 0, vat = 0, excise = 0, discount = 0;
  int64_t Local() const { return goods + services + vat + excise; }
};

// Quantities are in thousandths, so 3000 gives three serial numbers and any fraction is dropped.
int SerialCount(const DocLine& l) { return static_cast<int>(l.qty / 1000); }

// Invoices pass voucher -1 and unbilled waybills pass invoice -1; serial numbers are written only
// for serial cards on lines that move goods in documents that are not cancelled.
Totals WriteLines(Gen& g, const TradeDoc& d, int sectionNo, int voucher, int invoice,
                  int invoiceType) {
  Totals t;
  const bool in = IsInput(d.type);
  for (const DocLine& dl : d.lines) {
    StockLine l;
    l.section = sectionNo;
    l.type = d.type;
    l.voucher = voucher;
    l.invoice = invoice;
    l.invoiceType = invoiceType;
    l.order = dl.order;
    l.orderLine = dl.orderLine;
    l.date = d.date;
    l.time = d.time;
    // side 0 for input types and 1 for output types.
    l.side = in ? 0 : 1;
    l.card = dl.card;
    l.depot = dl.depot;
    // d.account must be set, as NewDoc does.
    l.account = d.account->id;
    l.qty = dl.qty;
    l.secondUnit = dl.secondUnit;
    l.price = dl.price;
    l.currency = d.currency;
    l.discount = dl.discount;
    // Document discount applies to the line's net: qty 2000 at price 1500 is 3000, less 300
    // discount is 2700, and 5% of that gives 135.
    l.docDiscount = MulDiv(MulDiv(dl.qty, dl.price, 1000) - dl.discount, d.docDiscountPercent, 100);
    l.vatIncluded = d.vatIncluded;
    l.branch = BranchOf(g, dl.depot);
    l.salesman = d.account->salesman;
    l.valueOnly = dl.valueOnly;
    l.cancelled = d.cancelled;
    const StockLineResult r = WriteStockLine(g, l);
    (dl.card->kind == 'S' ? t.goods : t.services) += r.base;
    t.vat += r.vat;
    t.excise += r.excise;
    // Line discounts are in document currency, so they are converted at the day's rate before
    // adding.
    t.discount += LocalOf(dl.discount + l.docDiscount, g.RateOn(d.currency, d.date));
    if (dl.card->serial && !dl.valueOnly && !d.cancelled) {
      // SerialsOut gets 1 for sales, 3 for purchase returns and 2 for both customer return types;
      // other types write no serials.
      switch (d.type) {
        case doc::kPurchase:
          SerialsIn(g, l, r.id, SerialCount(dl));
          break;
        case doc::kSale:
          SerialsOut(g, l, r.id, SerialCount(dl), 1);
          break;
        case doc::kPurchaseReturn:
          SerialsOut(g, l, r.id, SerialCount(dl), 3);
          break;
        case doc::kSaleReturn:
        case doc::kRetailReturn:
          SerialsOut(g, l, r.id, SerialCount(dl), 2);
          break;
        default:
          break;
      }
    }
  }
  return t;
}

// The invoice header, its accounting voucher and its current movement.
void FinishInvoice(Gen& g, const TradeDoc& d, int id, int waybill, const Totals& t,
                   const db::Date& date) {
  const CurrentAccount& a = *d.account;
  const Ledger& l = g.r.ledger;
  // The rate comes from the invoice date, which differs from the document date for a waybill
  // invoiced later.
  const int64_t rateLocal = g.RateOn(d.currency, date);
  const int64_t local = t.Local();
  // total is in document currency and local in local cents; both go to the header.
  const int64_t total = InCurrency(g, local, d.currency, date);
  const int branch = a.branch;
  int accounting = -1;
  // A cancelled invoice gets no voucher (MUHFISID -1) and no current movement, but its header is
  // still written.
  if (!d.cancelled) {
    std::vector<Posting> p;
    // Postings are account, debit, credit, text; each case balances because Local is goods +
    // services + VAT + excise, e.g. a sale debits the partner by local and credits sales, output
    // VAT and excise due.
    switch (d.type) {
      case doc::kSale:
        p = {{a.ledgerAccount, local, 0, ""},
             {l.sales, 0, t.goods + t.services, ""},
             {l.vatOut, 0, t.vat, ""},
             {l.exciseDue, 0, t.excise, ""}};
        break;
      case doc::kSaleReturn:
      case doc::kRetailReturn:
        p = {{l.salesReturns, t.goods + t.services, 0, ""},
             {l.vatOut, t.vat, 0, ""},
             {l.exciseDue, t.excise, 0, ""},
             {a.ledgerAccount, 0, local, ""}};
        break;
      // On the purchase side excise is booked together with goods.
      case doc::kPurchaseReturn:
        p = {{a.ledgerAccount, local, 0, ""},
             {l.goods, 0, t.goods + t.excise, ""},
             {l.generalExpenses, 0, t.services, ""},
             {l.vatIn, 0, t.vat, ""}};
        break;
      default:  // purchases and price differences
        p = {{l.goods, t.goods + t.excise, 0, ""},
             {l.generalExpenses, t.services, 0, ""},
             {l.vatIn, t.vat, 0, ""},
             {a.ledgerAccount, 0, local, ""}};
        break;
    }
    accounting = PostAccounting(g, date, doc::kJournalVoucher, {section::kInvoices, d.type, id},
                                branch, p, "FATURA " + DocNumber("F", id));
  }
  // FISNO uses AF for input types and SF otherwise; DEPOID comes from the first line, or -1 when
  // there are no lines.
  g.w.Insert("FATURA", {{"ID", id},
                        {"BOLUMID", section::kInvoices},
                        {"FISTIP", d.type},
                        {"FISNO", DocNumber(IsInput(d.type) ? "AF" : "SF", id)},
                        {"FISTAR", date},
                        {"FISSAAT", d.time},
                        {"VADESI", date.AddDays(d.dueDays)},
                        {"CARIID", a.id},
                        {"CARIADI", a.name},
                        {"DEPOID", d.lines.empty() ? -1 : d.lines.front().depot},
                        {"KDVDAHIL", d.vatIncluded ? 1 : 0},
                        {"DOVIZID", d.currency},
                        {"KUR_YEREL", Rate(rateLocal)},
                        {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
                        {"STOKTOPLAM", Money(t.goods)},
                        {"HIZMETTOPLAM", Money(t.services)},
                        {"KALEMISKTOPLAM", Money(t.discount)},
                        {"ARATOPLAM", Money(t.goods + t.services)},
                        {"FISKDVTUTARI", Money(t.vat)},
                        {"OTVTOPLAMI", Money(t.excise)},
                        {"GENELTOPLAM", Money(total)},
                        {"GENELTOPLAM_YEREL", Money(local)},
                        {"GENELTOPLAM_RAPOR", Money(MulDiv(local, 1000000, g.ReportRateOn(date)))},
                        {"IPTAL", d.cancelled ? 1 : 0},
                        {"BASILDI", 1},
                        {"IRSALIYEID", waybill},
                        {"PLASIYERID", a.salesman},
                        {"MUHFISID", accounting},
                        {"OZELGRUP1", -1},
                        {"SUBEID", branch},
                        {"YETKIKODID", -1}});
  if (d.cancelled) return;
  CurrentMove m;
  m.section = section::kInvoices;
  m.type = d.type;
  m.owner = id;
  m.account = &a;
  m.docNo = DocNumber(IsInput(d.type) ? "AF" : "SF", id);
  m.note = "FATURA";
  m.date = date;
  // Side 0 for the two types that debit the partner's account above, 1 for the rest.
  m.side = d.type == doc::kSale || d.type == doc::kPurchaseReturn ? 0 : 1;
  m.amount = total;
  m.currency = d.currency;
  m.localRate = rateLocal;
  m.branch = branch;
  m.due = date.AddDays(d.dueDays);
  m.instalments = d.instalments;
  BookCurrent(g, m);
  // An instalment header only when instalments were set, with the first due date equal to the
  // invoice due date.
  if (d.instalments > 0) {
    g.w.Insert("TAKSIT_FIS", {{"ID", g.w.NextId("TAKSIT_FIS")},
                              {"OWN_BOLUMID", section::kInvoices},
                              {"OWN_FISTIP", d.type},
                              {"OWNERID", id},
                              {"FISNO", DocNumber("TK", id)},
                              {"FISTAR", date},
                              {"CARIID", a.id},
                              {"TUTAR", Money(total)},
                              {"DOVIZID", d.currency},
                              {"TAKSITSAYISI", d.instalments},
                              {"ILKVADE", m.due},
                              {"IZAH", std::to_string(d.instalments) + " TAKSİT"},
                              {"SUBEID", branch}});
  }
  // Only sales invoices that are not cancelled are listed, including those written for waybills.
  if (d.type == doc::kSale) g.r.invoices.push_back(id);
}

// Opening vouchers get a DEVİR- number, waybills IR and other vouchers SV; without a partner
// CARIID and PLASIYERID are -1 and CARIADI null, and CIKIS_SUBEID is set only when there is an out
// depot.
void StockHeader(Gen& g, int id, int sectionNo, int type, const db::Date& date,
                 const db::Time& time, int depot, int outDepot, const CurrentAccount* a,
                 int invoice, const Totals& t, int accounting) {
  const int64_t local = t.Local();
  g.w.Insert("STK_FIS",
             {{"ID", id},
              {"BOLUMID", sectionNo},
              {"TIP", type},
              {"FISNO", type == doc::kOpening
                            ? "DEVİR-" + std::to_string(id)
                            : DocNumber(sectionNo == section::kWaybills ? "IR" : "SV", id)},
              {"FISTAR", date},
              {"FISSAAT", time},
              {"SEVKTAR", date},
              {"SEVKSAAT", time},
              {"KDVDAHIL", 0},
              {"CARIID", a ? a->id : -1},
              {"FATFISID", invoice},
              {"DOVIZUSETIP", 0},
              {"OTPLANID", -1},
              {"DEPOID", depot},
              {"CIKIS_DEPOID", outDepot},
              {"STOKTOPLAM", Money(t.goods)},
              {"HIZMETTOPLAM", Money(t.services)},
              {"KALEMISKTOPLAM", Money(t.discount)},
              {"KALEMKDVTOPLAM", Money(t.vat)},
              {"ARATOPLAM", Money(t.goods + t.services)},
              {"FISKDVTUTARI", Money(t.vat)},
              {"GENELTOPLAM", Money(local)},
              {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
              {"GENELTOPLAM_RAPOR", Money(MulDiv(local, 1000000, g.ReportRateOn(date)))},
              {"CARIADI", a ? db::Value(a->name) : db::Value()},
              {"IPTAL", 0},
              {"FATURALANDI", invoice >= 0 ? 1 : 0},
              {"OZELGRUP1", -1},
              {"PLASIYERID", a ? a->salesman : -1},
              {"MUHFISID", accounting},
              {"SUBEID", BranchOf(g, depot)},
              {"CIKIS_SUBEID", outDepot >= 0 ? BranchOf(g, outDepot) : -1},
              {"YETKIKODID", -1}});
}

// The inflated price varies by up to 5% either way: 1000 cents on day 0 gives 950 to 1050.
int64_t BuyPrice(const Gen& g, Rng& rng, const StockCard& c, const db::Date& date) {
  return Inflated(g, c.buyCents, date) * rng.Between(95, 105) / 100;
}

// Stock vouchers of section 11002 whose lines carry the card's purchase price.
void StockVoucher(Gen& g, Rng& rng, int type, const db::Date& date, int depot, int outDepot,
                  const std::vector<std::pair<const StockCard*, int64_t>>& cards) {
  // One ID and one time of day for all lines and the header.
  const int id = g.w.NextId("STK_FIS");
  const db::Time time = TimeOf(rng);
  Totals t;
  for (const auto& [card, qty] : cards) {
    StockLine l;
    l.type = type;
    l.voucher = id;
    l.date = date;
    l.time = time;
    l.card = card;
    l.qty = qty;
    // Opening lines are valued at 85% of the card's base purchase price with no inflation; other
    // vouchers use the inflated price of the day.
    l.price = type == doc::kOpening ? card->buyCents * 85 / 100 : Inflated(g, card->buyCents, date);
    l.currency = g.r.tl.id;
    // A transfer writes two lines per card, out of outDepot first and then into depot with the out
    // branch noted; only the incoming base is added, so the total is not doubled.
    if (type == doc::kDepotTransfer) {
      l.side = 1;
      l.depot = outDepot;
      l.branch = BranchOf(g, outDepot);
      WriteStockLine(g, l);
      l.side = 0;
      l.depot = depot;
      l.branch = BranchOf(g, depot);
      l.outBranch = BranchOf(g, outDepot);
      t.goods += WriteStockLine(g, l).base;
      continue;
    }
    // Opening and count surplus bring goods in; the other types take goods out.
    l.side = type == doc::kOpening || type == doc::kCountSurplus ? 0 : 1;
    l.depot = depot;
    l.branch = BranchOf(g, depot);
    const StockLineResult r = WriteStockLine(g, l);
    t.goods += r.base;
    // Serial numbers are created only for opening stock; the callers drop serial cards from the
    // other voucher types.
    if (card->serial && type == doc::kOpening) SerialsIn(g, l, r.id, static_cast<int>(qty / 1000));
  }
  int accounting = -1;
  const Ledger& led = g.r.ledger;
  // Consumption and waste move goods to general expenses and count surplus credits cost of sales;
  // opening vouchers post nothing but add their total to the goods opening balance, and transfers
  // get no voucher.
  if (type == doc::kConsumption || type == doc::kWaste) {
    accounting = PostAccounting(
        g, date, doc::kJournalVoucher, {section::kStockVouchers, type, id}, BranchOf(g, depot),
        {{led.generalExpenses, t.goods, 0, ""}, {led.goods, 0, t.goods, ""}},
        type == doc::kWaste ? "FİRE" : "SARF");
  } else if (type == doc::kCountSurplus) {
    accounting = PostAccounting(
        g, date, doc::kJournalVoucher, {section::kStockVouchers, type, id}, BranchOf(g, depot),
        {{led.goods, t.goods, 0, ""}, {led.costOfSales, 0, t.goods, ""}}, "SAYIM FAZLASI");
  } else if (type == doc::kOpening) {
    g.r.opening[g.r.ledger.goods] += t.goods;
  }
  StockHeader(g, id, section::kStockVouchers, type, date, time, depot, outDepot, nullptr, -1, t,
              accounting);
}

// Needs g.r.tradable filled first; the first depot gets 70% of tradable cards and the others 35%,
// at 2 to 6 units for serial cards and 10 to 200 otherwise.
void OpeningVouchers(Gen& g, Rng& rng) {
  for (const Depot& depot : g.r.depots) {
    std::vector<std::pair<const StockCard*, int64_t>> cards;
    const bool main = depot.id == g.r.depots.front().id;
    for (const StockCard* c : g.r.tradable) {
      if (!rng.Percent(main ? 70 : 35)) continue;
      const int64_t units = c->serial ? rng.Between(2, 6) : rng.Between(10, 200);
      cards.emplace_back(c, units * 1000);
    }
    if (main) {
      for (const StockCard& c : g.r.stock) {
        // Only the first depot holds the negative card, 10 units of it.
        if (c.id == g.r.negativeCard) cards.emplace_back(&c, 10000);
      }
    }
    StockVoucher(g, rng, doc::kOpening, g.PeriodStart(), depot.id, -1, cards);
  }
}

// A document of the day with a partner and the partner's currency.
TradeDoc NewDoc(Gen& g, Rng& rng, int type, const db::Date& date, bool customer) {
  TradeDoc d;
  d.type = type;
  d.date = date;
  d.time = TimeOf(rng);
  // The partner's currency becomes the document's; waybills and price differences override it with
  // local currency.
  d.account = &Partner(g, rng, customer, date);
  d.currency = d.account->currency;
  return d;
}

// 60% from the first depot; otherwise the first depot of the partner's branch, falling back to the
// first depot when that branch has none.
int SaleDepot(Gen& g, Rng& rng, const CurrentAccount& a) {
  if (rng.Percent(60)) return g.r.depots.front().id;
  for (const Depot& d : g.r.depots) {
    if (d.branch == a.branch) return d.id;
  }
  return g.r.depots.front().id;
}

}  // namespace

// An unknown depot, including -1, falls back to the first branch.
int BranchOf(const Gen& g, int depot) {
  for (const Depot& d : g.r.depots) {
    if (d.id == depot) return d.branch;
  }
  return g.r.branches.front();
}

// The loop ends only on a match, so at least one account with the wanted customer flag must exist,
// and an active one after day 150; inactive accounts are taken only up to day 150 and within the
// first 51 tries.
const CurrentAccount& Partner(Gen& g, Rng& rng, bool customer, const db::Date& date) {
  for (int tries = 0;; ++tries) {
    const CurrentAccount& a = rng.Pick(g.r.accounts);
    if (a.customer != customer) continue;
    if (!a.active && (g.DayIndex(date) > 150 || tries > 50)) continue;
    return a;
  }
}

// At most eight draws per wanted line, so a depot with little stock gives fewer lines or none;
// each card appears once.
std::vector<DocLine> SaleLines(Gen& g, Rng& rng, int depot, int count, int currency,
                               const db::Date& date) {
  std::vector<DocLine> lines;
  for (int tries = 0; tries < count * 8 && static_cast<int>(lines.size()) < count; ++tries) {
    const StockCard* c = rng.Pick(g.r.tradable);
    const int64_t have = OnHand(g, c->id, depot);
    // Under one unit on hand (1000 thousandths) the card is skipped.
    if (have < 1000) continue;
    bool taken = false;
    for (const DocLine& l : lines) taken = taken || l.card == c;
    if (taken) continue;
    DocLine l{c, depot, 0, false, 0};
    int64_t unitPrice = Inflated(g, c->sellCents, date);
    // A second-unit line needs two full packs on hand: with factor 12000 and 30000 on hand, at
    // most 2 packs (qty 2000), priced at 12 times the unit price.
    if (c->unit2 >= 0 && have >= 2 * c->unit2Factor && rng.Percent(30)) {
      l.secondUnit = true;
      l.qty = std::min<int64_t>(rng.Between(1, 5), have / c->unit2Factor) * 1000;
      unitPrice = MulDiv(unitPrice, c->unit2Factor, 1000);
    } else {
      // Base unit: 1 to 20 units, or 1 to 3 for serial cards, capped at the whole units on hand.
      l.qty = std::min<int64_t>(rng.Between(1, c->serial ? 3 : 20), have / 1000) * 1000;
    }
    l.price = InCurrency(g, unitPrice, currency, date);
    // A quarter of lines get a 2 to 10% discount of the line amount, in document currency.
    if (rng.Percent(25)) l.discount = MulDiv(l.qty, l.price, 1000) * rng.Between(2, 10) / 100;
    lines.push_back(l);
  }
  return lines;
}

// A card drawn twice is dropped without a retry, so fewer than count lines may come back; goods
// coming in need no stock check.
std::vector<DocLine> PurchaseLines(Gen& g, Rng& rng, int depot, int count, int currency,
                                   const db::Date& date) {
  std::vector<DocLine> lines;
  for (int i = 0; i < count; ++i) {
    const StockCard* c = rng.Pick(g.r.tradable);
    bool taken = false;
    for (const DocLine& l : lines) taken = taken || l.card == c;
    if (taken) continue;
    DocLine l{c, depot, 0, false, 0};
    int64_t unitPrice = BuyPrice(g, rng, *c, date);
    if (c->unit2 >= 0 && rng.Percent(40)) {
      l.secondUnit = true;
      l.qty = rng.Between(2, 20) * 1000;
      unitPrice = MulDiv(unitPrice, c->unit2Factor, 1000);
    } else {
      l.qty = (c->serial ? rng.Between(1, 5) : rng.Between(10, 150)) * 1000;
    }
    l.price = InCurrency(g, unitPrice, currency, date);
    // 30% of lines get a 5% discount of the line amount.
    if (rng.Percent(30)) l.discount = MulDiv(l.qty, l.price, 1000) * 5 / 100;
    lines.push_back(l);
  }
  return lines;
}

// The ID is taken first so the lines can carry it.
int WriteInvoice(Gen& g, const TradeDoc& d) {
  const int id = g.w.NextId("FATURA");
  const Totals t = WriteLines(g, d, section::kInvoices, -1, id, d.type);
  FinishInvoice(g, d, id, -1, t, d.date);
  return id;
}

// The invoice ID is taken before the lines so they can carry it; d.lines must not be empty, since
// the header takes the first line's depot.
int WriteWaybill(Gen& g, const TradeDoc& d, const db::Date* invoiceDate) {
  const int id = g.w.NextId("STK_FIS");
  const int invoice = invoiceDate ? g.w.NextId("FATURA") : -1;
  const Totals t = WriteLines(g, d, section::kWaybills, id, invoice, invoiceDate ? d.type : -1);
  StockHeader(g, id, section::kWaybills, d.type, d.date, d.time, d.lines.front().depot, -1,
              d.account, invoice, t, -1);
  if (invoiceDate) FinishInvoice(g, d, invoice, id, t, *invoiceDate);
  return id;
}

void WriteStockMovements(Gen& g) {
  Rng rng = g.Rng(20);
  // The first active card with no variants, serial tracking, second unit, owner or excise becomes
  // the negative card and is kept out of tradable; tradable holds pointers into g.r.stock, which
  // must not be resized afterwards.
  for (const StockCard& c : g.r.stock) {
    if (!c.active || c.hasVariants) continue;
    if (g.r.negativeCard < 0 && !c.serial && c.unit2 < 0 && c.owner < 0 && c.excise < 0) {
      g.r.negativeCard = c.id;
      continue;
    }
    g.r.tradable.push_back(&c);
  }
  OpeningVouchers(g, rng);

  // Days run from g.Day(0) over the year plus 31.
  const int days = g.DaysInYear() + 31;  // the closing year and January after it
  const int purchases = g.Count(100), sales = g.Count(500), waybills = g.Count(150),
            returns = g.Count(25), differences = g.Count(10), transfers = g.Count(40),
            consumption = g.Count(20), orders = g.Count(40), production = g.Count(20);
  for (int day = 0; day < days; ++day) {
    const db::Date date = g.Day(day);
    // Within a day purchases are written before sales, waybills, returns and the rest.
    for (int k = PerDay(rng, purchases, days); k > 0; --k) {
      TradeDoc d = NewDoc(g, rng, doc::kPurchase, date, false);
      d.vatIncluded = rng.Percent(10);
      d.docDiscountPercent = rng.Percent(10) ? 3 : 0;
      d.dueDays = 30;
      const int depot = rng.Percent(50) ? g.r.depots.front().id : rng.Pick(g.r.depots).id;
      d.lines = PurchaseLines(g, rng, depot, rng.Between(2, 6), d.currency, date);
      // The freight line uses the first service card at quantity 1000, priced 100.00 to 1000.00 in
      // local units converted to the document currency.
      if (rng.Percent(20)) {  // freight on the same invoice: an expense share of the goods
        const StockCard& freight = g.r.services.front();
        d.lines.push_back({&freight, depot, 1000, false,
                           InCurrency(g, rng.Between(100, 1000) * 100, d.currency, date)});
      }
      WriteInvoice(g, d);
    }
    for (int k = PerDay(rng, sales, days); k > 0; --k) {
      TradeDoc d = NewDoc(g, rng, doc::kSale, date, true);
      d.vatIncluded = rng.Percent(15);
      d.docDiscountPercent = rng.Percent(10) ? 5 : 0;
      d.dueDays = rng.Pick(std::vector<int>{0, 30, 60});
      // Instalments only when the partner has a plan and g.instalments is set.
      if (d.account->plan >= 0 && rng.Percent(30) && g.instalments) {
        d.instalments = rng.Percent(50) ? 3 : 6;
      }
      d.cancelled = rng.Percent(2);
      d.lines =
          SaleLines(g, rng, SaleDepot(g, rng, *d.account), rng.Between(1, 5), d.currency, date);
      // A sale that found nothing on hand writes nothing.
      if (!d.lines.empty()) WriteInvoice(g, d);
    }
    for (int k = PerDay(rng, waybills, days); k > 0; --k) {
      TradeDoc d = NewDoc(g, rng, doc::kSale, date, true);
      d.currency = g.r.tl.id;
      d.dueDays = 30;
      d.lines =
          SaleLines(g, rng, SaleDepot(g, rng, *d.account), rng.Between(1, 4), d.currency, date);
      if (d.lines.empty()) continue;
      // Most waybills are invoiced within days; December's ones often only in January.
      const bool december = date.month == 12 && date.year == g.year;
      const db::Date invoiced = date.AddDays(december ? rng.Between(10, 25) : rng.Between(1, 12));
      // About a third of waybills stay uninvoiced and are written with invoice -1.
      const bool invoice = december ? rng.Percent(70) : rng.Percent(65);
      WriteWaybill(g, d, invoice ? &invoiced : nullptr);
    }
    for (int k = PerDay(rng, returns, days); k > 0; --k) {
      const bool fromCustomer = rng.Percent(65);
      const int type = fromCustomer ? (rng.Percent(85) ? doc::kSaleReturn : doc::kRetailReturn)
                                    : doc::kPurchaseReturn;
      TradeDoc d = NewDoc(g, rng, type, date, fromCustomer);
      // Customer returns go into depot 3 modulo the depot count; purchase returns leave the first
      // depot.
      const int depot = fromCustomer ? g.r.depots[3 % g.r.depots.size()].id : g.r.depots.front().id;
      if (fromCustomer) {
        // Goods come back into the returns depot, at the sales price.
        d.lines = SaleLines(g, rng, g.r.depots.front().id, 1, d.currency, date);
        for (DocLine& l : d.lines) {
          l.depot = depot;
          l.qty = std::min<int64_t>(l.qty, 2000);
          if (l.card->serial) {  // only serial numbers that were sold can come back
            int sold = 0;
            // Counts the card's serial numbers in state 1; with none, qty becomes 0 and the line
            // is removed below.
            for (const SerialNumber& s : g.r.serials) sold += s.card == l.card->id && s.state == 1;
            l.qty = std::min<int64_t>(l.qty, sold * 1000);
          }
        }
        // Removes lines capped to zero, so the return is not written when none remain.
        d.lines.erase(std::remove_if(d.lines.begin(), d.lines.end(),
                                     [](const DocLine& l) { return l.qty <= 0; }),
                      d.lines.end());
      } else {
        d.lines = SaleLines(g, rng, depot, rng.Between(1, 2), d.currency, date);
        // Purchase returns take 70% of the sales price, with quantities kept within the first
        // depot's stock by SaleLines.
        for (DocLine& l : d.lines) l.price = l.price * 7 / 10;
      }
      if (!d.lines.empty()) WriteInvoice(g, d);
    }
    for (int k = PerDay(rng, differences, days); k > 0; --k) {
      TradeDoc d = NewDoc(g, rng, doc::kPriceDifference, date, false);
      d.currency = g.r.tl.id;
      // One line for a tradable card in the first depot, quantity 1000, priced 50.00 to 500.00 in
      // local currency.
      d.lines = {{rng.Pick(g.r.tradable), g.r.depots.front().id, 1000, false,
                  rng.Between(50, 500) * 100, 0, -1, -1, true}};
      WriteInvoice(g, d);
    }
    for (int k = PerDay(rng, transfers, days); k > 0; --k) {
      // Always from the first depot to one of the others, so at least two depots are needed.
      const int from = g.r.depots.front().id;
      const int to =
          g.r.depots[static_cast<size_t>(rng.Between(1, static_cast<int>(g.r.depots.size()) - 1))]
              .id;
      std::vector<std::pair<const StockCard*, int64_t>> cards;
      // SaleLines only picks cards and quantities the source holds; second-unit and serial lines
      // are dropped, and a voucher with no lines left is not written.
      for (const DocLine& l : SaleLines(g, rng, from, rng.Between(1, 3), g.r.tl.id, date)) {
        if (!l.secondUnit && !l.card->serial) cards.emplace_back(l.card, l.qty);
      }
      if (!cards.empty()) StockVoucher(g, rng, doc::kDepotTransfer, date, to, from, cards);
    }
    for (int k = PerDay(rng, consumption, days); k > 0; --k) {
      const int type =
          rng.Pick(std::vector<int>{doc::kConsumption, doc::kWaste, doc::kCountSurplus});
      const int depot = rng.Pick(g.r.depots).id;
      std::vector<std::pair<const StockCard*, int64_t>> cards;
      // At most 3 units per card, drawn against the depot's stock even for a count surplus.
      for (const DocLine& l : SaleLines(g, rng, depot, rng.Between(1, 2), g.r.tl.id, date)) {
        if (!l.secondUnit && !l.card->serial)
          cards.emplace_back(l.card, std::min<int64_t>(l.qty, 3000));
      }
      if (!cards.empty()) StockVoucher(g, rng, type, date, depot, -1, cards);
    }
    for (int k = PerDay(rng, orders, days); k > 0; --k) WriteOrders(g, rng, date);
    for (int k = PerDay(rng, production, days); k > 0; --k) WriteProduction(g, rng, date);
    // Runs once, forty days before the end of the closing year.
    if (day == g.DaysInYear() - 40) {
      // The card that ends the year below zero: wasted in a depot that never held it.
      for (const StockCard& c : g.r.stock) {
        // The 4 units are written as waste directly, not through SaleLines, so no stock check
        // limits them.
        if (c.id == g.r.negativeCard) {
          StockVoucher(g, rng, doc::kWaste, date, g.r.depots[2 % g.r.depots.size()].id, -1,
                       {{&c, 4000}});
        }
      }
    }
  }
}

}  // namespace devir::demo
