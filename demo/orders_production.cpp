// Orders (received and given; delivered in full, in part or still open) and production
// vouchers (planned, released, in production and finished) of the demo's stock year.
#include <algorithm>

#include "demo/documents.h"

namespace devir::demo {

// Each call writes one order, a received (sales) order 70 percent of the time and a given
// (purchase) order otherwise. It has one to four lines in TL from the first depot. When the line
// builder returns nothing, no order row is written and no ids are drawn.
void WriteOrders(Gen& g, Rng& rng, const db::Date& date) {
  const bool received = rng.Percent(70);
  const CurrentAccount& a = Partner(g, rng, received, date);
  const int depot = g.r.depots.front().id;
  std::vector<DocLine> lines =
      received ? SaleLines(g, rng, depot, rng.Between(1, 4), g.r.tl.id, date)
               : PurchaseLines(g, rng, depot, rng.Between(1, 4), g.r.tl.id, date);
  if (lines.empty()) return;
  // The order id and line ids are drawn before the invoice is written. This lets each delivered
  // invoice line point back to its order and order line through `order` and `orderLine`.
  const int id = g.w.NextId("SIPARIS");
  std::vector<int> lineIds;
  for (DocLine& l : lines) {
    lineIds.push_back(g.w.NextId("SIP_HAR"));
    l.order = id;
    l.orderLine = lineIds.back();
    l.discount = 0;
  }
  // 0 open, 1 delivered in part, 2 delivered in full.
  const int state = rng.Between(0, 9) < 4 ? 0 : rng.Percent(35) ? 1 : 2;
  const db::Date delivery = date.AddDays(rng.Between(2, 15));
  std::vector<int64_t> delivered(lines.size(), 0);
  int invoice = -1;
  // An invoice is written only for delivered orders whose delivery falls before TransferDate() +
  // 30 days. Later deliveries keep `delivered` at 0 and FATURAID at -1.
  if (state > 0 && delivery < g.TransferDate().AddDays(30)) {
    TradeDoc d;
    d.type = received ? doc::kSale : doc::kPurchase;
    d.date = delivery;
    d.time = TimeOf(rng);
    d.account = &a;
    d.currency = g.r.tl.id;
    d.dueDays = 30;
    for (size_t i = 0; i < lines.size(); ++i) {
      DocLine l = lines[i];
      // A partial delivery halves the quantity, rounding down to whole units but never below one.
      // For example, 5000 becomes 2000, and 1000 stays 1000.
      if (state == 1) l.qty = std::max<int64_t>(1000, l.qty / 2000 * 1000);
      // A sale delivers only what the depot still holds on the day.
      const int64_t factor = l.secondUnit ? l.card->unit2Factor : 1000;
      // Converts the depot balance into whole units of the line's unit. With a unit2Factor of
      // 12000 and 30000 on hand, 30000 / 12000 × 1000 = 2000, so two units at most.
      if (received) l.qty = std::min<int64_t>(l.qty, OnHand(g, l.card->id, depot) / factor * 1000);
      // Lines with nothing to deliver, and serial-tracked cards on sales, stay out of the invoice
      // with delivered 0.
      if (l.qty <= 0 || (l.card->serial && received)) continue;
      delivered[i] = l.qty;
      d.lines.push_back(l);
    }
    // If every line was dropped, no invoice is written and `invoice` stays -1.
    if (!d.lines.empty()) invoice = WriteInvoice(g, d);
  }
  const int64_t reportRate = g.ReportRateOn(date);
  int64_t total = 0;
  // The order total uses the ordered quantities, not the delivered ones: qty × price / 1000.
  for (const DocLine& l : lines) total += MulDiv(l.qty, l.price, 1000);
  g.w.Insert("SIPARIS", {{"ID", id},
                         {"BOLUMID", section::kOrders},
                         {"FISTIP", received ? 1 : 2},
                         {"FISNO", DocNumber(received ? "AS" : "VS", id)},
                         {"FISTAR", date},
                         {"FISSAAT", TimeOf(rng)},
                         {"TESLIMTAR", delivery},
                         {"CARIID", a.id},
                         {"CARIADI", a.name},
                         {"DEPOID", depot},
                         {"DOVIZID", g.r.tl.id},
                         {"KUR_YEREL", Rate(1000000)},
                         {"KUR_RAPOR", Rate(reportRate)},
                         {"GENELTOPLAM", Money(total)},
                         {"ONODEMELISIPARIS", 0},
                         {"FATURAID", invoice},
                         {"IPTAL", 0},
                         {"PLASIYERID", a.salesman},
                         {"SUBEID", BranchOf(g, depot)},
                         {"YETKIKODID", -1}});
  // A line is marked delivered only when the delivered quantity reaches the ordered one. A
  // one-unit line in the "part" state therefore shows as fully delivered, because the minimum of
  // 1000 keeps its whole quantity.
  for (size_t i = 0; i < lines.size(); ++i) {
    const DocLine& l = lines[i];
    g.w.Insert("SIP_HAR", {{"ID", lineIds[i]},
                           {"FISID", id},
                           {"FISTIP", received ? 1 : 2},
                           {"FISTAR", date},
                           {"TESLIMTAR", delivery},
                           {"KARTTIPI", "S"},
                           {"KARTID", l.card->id},
                           {"DEPOID", depot},
                           {"CARIID", a.id},
                           {"MIKTAR", Quantity(l.qty)},
                           {"BIRIMID", l.secondUnit ? l.card->unit2 : l.card->unit},
                           {"BIRIM1KATSAYI", Quantity(l.secondUnit ? l.card->unit2Factor : 1000)},
                           {"TESLIM_ED_MIKTAR", Quantity(delivered[i])},
                           {"TESLIMEDILDI", delivered[i] >= l.qty ? 1 : 0},
                           {"FIYAT", Money(l.price)},
                           {"TUTAR", Money(MulDiv(l.qty, l.price, 1000))},
                           {"DOVIZID", g.r.tl.id},
                           {"KUR_YEREL", Rate(1000000)},
                           {"KUR_RAPOR", Rate(reportRate)},
                           {"KDVORANI", Percent(l.card->vatPercent * 100)},
                           {"SUBEID", BranchOf(g, depot)}});
  }
}

// Writes one production voucher from a random recipe. When it ends up finished, it also writes the
// stock voucher that consumes the parts and receives the product. Nothing is written when no
// recipe exists.
void WriteProduction(Gen& g, Rng& rng, const db::Date& date) {
  if (g.r.recipes.empty()) return;
  const Recipe& recipe = rng.Pick(g.r.recipes);
  const int depot = g.r.depots.front().id;
  const int64_t units = rng.Between(1, 10);
  // Recent covers vouchers dated within the 60 days before the transfer date, and any later ones.
  const bool recent = date > g.TransferDate().AddDays(-60);
  // 0 planned, 1 in production, 2 finished, 3 planned and released.
  int status = recent ? rng.Pick(std::vector<int>{0, 1, 2, 3}) : rng.Percent(80) ? 2 : 0;
  if (status == 2) {
    for (const auto& [part, qty] : recipe.parts) {
      // A finished state falls back to planned when any stock part ('S') has less on hand than qty
      // × units. Parts of other kinds are not checked.
      if (part->kind == 'S' && OnHand(g, part->id, depot) < qty * units) status = 0;
    }
  }
  const int id = g.w.NextId("URTFIS");
  int voucher = -1;
  if (status == 2) {
    // The finished goods come in at the cost of the parts that went out.
    voucher = g.w.NextId("STK_FIS");
    const db::Time time = TimeOf(rng);
    int64_t cost = 0;
    // Only stock parts leave the depot (side 1), each valued at its purchase price. The base
    // values WriteStockLine returns add up to the cost of the product.
    for (const auto& [part, qty] : recipe.parts) {
      if (part->kind != 'S') continue;
      StockLine l;
      l.type = doc::kProduction;
      l.voucher = voucher;
      l.date = date;
      l.time = time;
      l.side = 1;
      l.card = part;
      l.depot = depot;
      l.qty = qty * units;
      l.price = part->buyCents;
      l.currency = g.r.tl.id;
      l.branch = BranchOf(g, depot);
      cost += WriteStockLine(g, l).base;
    }
    StockLine in;
    in.type = doc::kProduction;
    in.voucher = voucher;
    in.date = date;
    in.time = time;
    in.side = 0;
    in.card = recipe.product;
    in.depot = depot;
    in.qty = units * 1000;
    // Unit price is cost divided by units, using integer division. For example, a cost of 10000
    // over 3 units gives 3333 each, so `value` can fall short of `cost` by the rounding.
    in.price = cost / units;
    in.currency = g.r.tl.id;
    in.branch = BranchOf(g, depot);
    const int64_t value = WriteStockLine(g, in).base;
    // Entry and exit use the same depot and branch, and the voucher's totals are the value of the
    // incoming product.
    g.w.Insert("STK_FIS", {{"ID", voucher},
                           {"BOLUMID", section::kStockVouchers},
                           {"TIP", doc::kProduction},
                           {"FISNO", DocNumber("UR", voucher)},
                           {"FISTAR", date},
                           {"FISSAAT", time},
                           {"DEPOID", depot},
                           {"CIKIS_DEPOID", depot},
                           {"STOKTOPLAM", Money(value)},
                           {"GENELTOPLAM", Money(value)},
                           {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
                           {"SUBEID", BranchOf(g, depot)},
                           {"CIKIS_SUBEID", BranchOf(g, depot)}});
  }
  // Unfinished vouchers get a production date 10 to 40 days after the voucher date.
  const db::Date made = status == 2 ? date : date.AddDays(rng.Between(10, 40));
  // STKFISID stays -1 unless a stock voucher was written above.
  g.w.Insert("URTFIS", {{"ID", id},
                        {"FISNO", DocNumber("UP", id)},
                        {"FISTAR", date},
                        {"URTTAR", made},
                        {"STATUS", status},
                        {"URTRECID", recipe.id},
                        {"STOKID", recipe.product->id},
                        {"MIKTAR", Quantity(units * 1000)},
                        {"BIRIMID", recipe.product->unit},
                        {"DEPOID", depot},
                        {"CIKIS_DEPOID", depot},
                        {"STKFISID", voucher},
                        {"ACIKLAMA", status == 2 ? "ÜRETİM TAMAMLANDI" : "PLANLANDI"},
                        {"SUBEID", BranchOf(g, depot)}});
  // The product line is written with ISLEMTIPI 0. The part lines follow with 1, and they include
  // parts of every kind, unlike the stock lines.
  g.w.Insert("URTFISHAR", {{"ID", g.w.NextId("URTFISHAR")},
                           {"URTFISID", id},
                           {"KARTTIPI", "S"},
                           {"KARTID", recipe.product->id},
                           {"MIKTAR", Quantity(units * 1000)},
                           {"BIRIMID", recipe.product->unit},
                           {"BIRIM1KATSAYI", Quantity(1000)},
                           {"DEPOID", depot},
                           {"ISLEMTIPI", 0}});
  for (const auto& [part, qty] : recipe.parts) {
    g.w.Insert("URTFISHAR", {{"ID", g.w.NextId("URTFISHAR")},
                             {"URTFISID", id},
                             {"KARTTIPI", std::string(1, part->kind)},
                             {"KARTID", part->id},
                             {"MIKTAR", Quantity(qty * units)},
                             {"BIRIMID", part->unit},
                             {"BIRIM1KATSAYI", Quantity(1000)},
                             {"DEPOID", depot},
                             {"ISLEMTIPI", 1}});
  }
}

}  // namespace devir::demo
