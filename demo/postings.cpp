/*
 * Writes the rows that documents share besides their own header: accounting vouchers with their
 * lines, current-account movements with their open items, stock movement lines and serial-number
 * links. PostAccounting checks that a voucher balances and adds the lines dated before
 * g.TransferDate() into g.r.balance. BookCurrent converts the amount to local and report currency
 * and splits it into monthly open items kept in g.r.items. WriteStockLine works out the VAT base,
 * VAT and excise and moves g.r.onHand, which OnHand reads. SerialsIn and SerialsOut only change
 * g.r.serials and write links; WriteSerialCards must run after the last stock line, because it
 * writes each card with the state it holds at that moment.
 */
#include "demo/postings.h"

#include <cstdio>
#include <stdexcept>

namespace devir::demo {
namespace {

// Month arithmetic on a zero-based month: from March (m=2) plus 11, 13 / 12 = 1 year on and 13 %
// 12 + 1 = February. months is only k - 1 >= 0 here, so m stays non-negative and / and % give the
// right year and month.
db::Date AddMonths(const db::Date& d, int months) {
  int m = d.month - 1 + months;
  db::Date r{d.year + m / 12, m % 12 + 1, d.day};
  while (r.day > 28) {  // keep the day inside the month
    // A day past the month's end shows up as a month change after the round trip through Days and
    // FromDays, and the loop then steps the day back. Example: 31 January plus one month becomes
    // 31 February and is brought down to 28 February in a common year or 29 February in a leap
    // year. Days up to 28 are never probed.
    const db::Date probe = db::Date::FromDays(r.Days());
    if (probe.month == r.month) break;
    --r.day;
  }
  return r;
}

}  // namespace

// Zero-pads the number to six digits: ("MF", 42) gives "MF000042". Longer numbers print in full
// within the 40-byte buffer.
std::string DocNumber(const char* prefix, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%06d", prefix, n);
  return buf;
}

// Every audit row is an insert ("I") by ADMIN at 09:30 on the given date, so only the date tells
// entries apart.
void Audit(Gen& g, int table, int record, const db::Date& date) {
  g.w.Insert("RECINFO", {{"ID", g.w.NextId("RECINFO")},
                         {"TABLEID", table},
                         {"RECORDID", record},
                         {"TIP", "I"},
                         {"KULLANICI_ADI", "ADMIN"},
                         {"ZAMAN", db::Timestamp{date, db::Time::Of(9, 30, 0)}}});
}

// Sums both sides over all lines before writing anything. The header row is inserted first, and
// its ID is then used as FISID on each line.
int PostAccounting(Gen& g, const db::Date& date, int type, const VoucherOwner& owner, int branch,
                   const std::vector<Posting>& lines, const std::string& note) {
  int64_t debit = 0, credit = 0;
  for (const Posting& p : lines) {
    debit += p.debit;
    credit += p.credit;
  }
  // An unbalanced voucher means the calling generator built wrong postings, so it aborts with a
  // throw rather than write rows that would not reconcile.
  if (debit != credit) {
    throw std::logic_error("demo accounting voucher out of balance: " + note);
  }
  // An empty line list or all-zero amounts writes nothing and returns -1. Callers storing the
  // voucher ID must accept -1.
  if (debit == 0) return -1;
  // The voucher ID also serves as the journal number and as the number inside FISNO and EVRAKNO,
  // e.g. ID 42 gives "MF000042".
  const int id = g.w.NextId("MUH_FIS");
  g.w.Insert("MUH_FIS", {{"ID", id},
                         {"OWN_BOLUMID", owner.section},
                         {"OWN_FISTIP", owner.type},
                         {"OWNERID", owner.id},
                         {"FISTIP", type},
                         {"FISNO", DocNumber("MF", id)},
                         {"FISTAR", date},
                         {"YEVMIYENO", id},
                         {"BORC", Money(debit)},
                         {"ALACAK", Money(credit)},
                         {"IZAH", note},
                         {"SUBEID", branch}});
  // Only vouchers dated before the transfer date feed g.r.balance, the per-account running balance
  // that the closing voucher must agree with.
  const bool closingPeriod = date < g.TransferDate();
  for (const Posting& p : lines) {
    // Zero lines carry nothing, so they get no row. They add nothing to the totals either.
    if (p.debit == 0 && p.credit == 0) continue;
    g.w.Insert("MUH_HAREKET", {{"ID", g.w.NextId("MUH_HAREKET")},
                               {"FISID", id},
                               {"FISTIP", type},
                               {"FISTAR", date},
                               {"MUHHARID", -1},
                               {"HESID", p.account},
                               {"HESKODU", g.r.accountCodes.at(p.account)},
                               {"BORC", Money(p.debit)},
                               {"ALACAK", Money(p.credit)},
                               {"IZAH", p.note.empty() ? note : p.note},
                               {"EVRAKNO", DocNumber("MF", id)},
                               {"SUBEID", branch}});
    // The balance is kept as debit minus credit in cents: a 1500 debit followed by a 400 credit on
    // one account leaves 1100.
    if (closingPeriod) g.r.balance[p.account] += p.debit - p.credit;
  }
  return id;
}

// The movement row carries the whole amount in three forms: in its currency, in local currency,
// and in the report currency. One open item per instalment follows, or one item when there are no
// instalments.
int BookCurrent(Gen& g, const CurrentMove& m) {
  const CurrentAccount& a = *m.account;
  // A zero localRate means the day's rate of the currency, and RateOn gives 1,000,000 for the
  // local currency. Rates are millionths: 10000 cents at 35,360,000 gives 353,600 local cents.
  const int64_t localRate = m.localRate ? m.localRate : g.RateOn(m.currency, m.date);
  const int64_t local = LocalOf(m.amount, localRate);
  const int64_t reportRate = g.ReportRateOn(m.date);
  // The report amount divides the local amount by the report rate: 353,600 local cents at a report
  // rate of 35,360,000 gives back 10,000.
  const int64_t report = MulDiv(local, 1000000, reportRate);
  // A due date with year 0 counts as unset and falls back to the movement date.
  const db::Date due = m.due.year ? m.due : m.date;
  const int id = g.w.NextId("CARI_HAREKET");
  g.w.Insert("CARI_HAREKET", {{"ID", id},
                              {"OWN_BOLUMID", m.section},
                              {"FISTIPI", m.type},
                              {"OWNERID", m.owner},
                              {"CARIID", a.id},
                              {"CARIADI", a.name},
                              {"EVRAKNO", m.docNo},
                              {"ISLEMTARIHI", m.date},
                              {"ISLEMTIPI", m.side},
                              {"TUTAR", Money(m.amount)},
                              {"DOVIZID", m.currency},
                              {"KUR_YEREL", Rate(localRate)},
                              {"YEREL_TUTAR", Money(local)},
                              {"KUR_RAPOR", Rate(reportRate)},
                              {"RAPOR_TUTAR", Money(report)},
                              {"IZAH", m.note},
                              {"TARIH", due},
                              {"TAKSITNO", m.instalments > 0 ? 1 : -1},
                              {"SUBEID", m.branch}});
  // Without instalments there is exactly one item, and TAKSITNO is -1 on both the movement and the
  // item.
  const int n = m.instalments > 0 ? m.instalments : 1;
  int64_t left = m.amount;
  for (int k = 1; k <= n; ++k) {
    // Each part is the amount divided by n, and the last takes what is left, so the parts add up
    // to the amount exactly: 1000 cents in 3 instalments gives 333, 333 and 334.
    const int64_t part = k == n ? left : m.amount / n;
    left -= part;
    const int64_t partLocal = LocalOf(part, localRate);
    const int item = g.w.NextId("ODEMETAHSILAT");
    // Item k falls due k - 1 months after the due date, with the day kept inside its month by
    // AddMonths.
    const db::Date itemDue = AddMonths(due, k - 1);
    g.w.Insert("ODEMETAHSILAT", {{"ID", item},
                                 {"OWN_BOLUMID", m.section},
                                 {"OWN_FISTIP", m.type},
                                 {"CARIID", a.id},
                                 {"FISID", m.owner},
                                 {"FISHARID", m.itemLine >= 0 ? m.itemLine : id},
                                 {"TARIH", itemDue},
                                 {"BA", m.side},
                                 {"OWNERID", -1},
                                 {"SUBOWNERID", -1},
                                 {"TUTAR", Money(part)},
                                 {"DOVIZID", m.currency},
                                 {"KUR_YEREL", Rate(localRate)},
                                 {"TUTAR_YEREL", Money(partLocal)},
                                 {"TUTAR_RAPOR", Money(MulDiv(partLocal, 1000000, reportRate))},
                                 {"ODENENTUTAR", Money(0)},
                                 {"ISROUND", 0},
                                 {"TAKSITNO", m.instalments > 0 ? k : -1},
                                 {"TAKSITCSKARTID", m.bond},
                                 {"SUBEID", m.branch}});
    // Every item is recorded in g.r.items with its matchable flag. Items with matchable false stay
    // open for whatever later code matches payments to items.
    g.r.items.push_back(
        {item, a.id, m.side, m.currency, part, itemDue, m.date, m.branch, m.matchable});
  }
  return id;
}

// Fills a CurrentMove with the account's own currency, the document number "CF" plus the owner ID
// and the given date. The other fields keep the struct defaults: the day's rate, due on the date,
// one item.
int BookCurrent(Gen& g, const CurrentAccount& account, int section, int type, int owner,
                const db::Date& date, int side, int64_t amount, int branch,
                const std::string& note) {
  CurrentMove m;
  m.section = section;
  m.type = type;
  m.owner = owner;
  m.account = &account;
  m.docNo = DocNumber("CF", owner);
  m.note = note;
  m.date = date;
  m.side = side;
  m.amount = amount;
  m.currency = account.currency;
  m.branch = branch;
  return BookCurrent(g, m);
}

// Quantities are thousandths of the line unit and prices are cents per unit in the line currency.
// Discounts are converted at the same rate and subtracted from the local gross. Example with a 1:1
// rate and 20% VAT: qty 2500 at price 4000 gives gross 10,000 and base 10,000. VAT excluded then
// gives 2000 VAT; VAT included on a net of 12,000 gives base 10,000 and VAT 2000.
StockLineResult WriteStockLine(Gen& g, const StockLine& l) {
  const StockCard& c = *l.card;
  const char kind = l.cardKind ? l.cardKind : c.kind;
  // The base unit's factor is 1000, i.e. 1.000 in thousandths. A line in the second unit uses the
  // card's factor to convert to base units.
  const int64_t factor = l.secondUnit ? c.unit2Factor : 1000;
  const int unit = l.secondUnit ? c.unit2 : c.unit;
  const int64_t rateLocal = g.RateOn(l.currency, l.date);
  const int64_t reportRate = g.ReportRateOn(l.date);
  // A value-only line is priced as one unit (1000 thousandths), so its gross equals its price, and
  // it never moves the quantity on hand.
  const int64_t qty = l.valueOnly ? 1000 : l.qty;
  const int64_t gross = MulDiv(qty, l.price, 1000);
  const int64_t localGross = LocalOf(gross, rateLocal);
  const int64_t localPrice = LocalOf(l.price, rateLocal);
  const int64_t discount = LocalOf(l.discount, rateLocal);
  const int64_t docDiscount = LocalOf(l.docDiscount, rateLocal);
  const int64_t net = localGross - discount - docDiscount;
  int64_t base = net, vat = 0, excise = 0;
  if (l.vatIncluded) {
    // VAT-included lines split the net into base and VAT and never get excise.
    base = MulDiv(net, 100, 100 + c.vatPercent);
    vat = net - base;
  } else {
    // An excise ID of 0 or more marks a card with excise, charged at a flat 10% of the base. VAT
    // is then charged on base plus excise: a base of 10,000 gives excise 1000 and, at 20%, VAT
    // 2200.
    if (c.excise >= 0) excise = MulDiv(base, 10, 100);
    vat = MulDiv(base + excise, c.vatPercent, 100);
  }
  const int id = g.w.NextId("STK_FIS_HAR");
  g.w.Insert("STK_FIS_HAR", {{"ID", id},
                             {"BOLUMID", l.section},
                             {"FISTIP", l.type},
                             {"STKFISID", l.voucher},
                             {"FATFISID", l.invoice},
                             {"FATFISTIP", l.invoiceType},
                             {"SIPFISID", l.order},
                             {"SIPHARID", l.orderLine},
                             {"FISTAR", l.date},
                             {"FISSAAT", l.time},
                             {"ISLEMTIPI", l.side},
                             {"KARTTIPI", std::string(1, kind)},
                             {"KARTID", c.id},
                             {"OWNER_STOK_ID", c.owner},
                             {"OWNER_TREE_ID", -1},
                             {"DEPOID", l.depot},
                             {"CARIID", l.account},
                             {"MIKTAR", Quantity(qty)},
                             {"BIRIMID", unit},
                             {"BIRIM1KATSAYI", Quantity(factor)},
                             {"BIRIM2KATSAYI", Quantity(c.unit2 >= 0 ? c.unit2Factor : 0)},
                             {"BIRIM3KATSAYI", Quantity(0)},
                             {"FIYAT", Money(localPrice)},
                             {"DFIYAT", Money(l.price)},
                             {"TUTAR", Money(localGross)},
                             {"DTUTAR", Money(gross)},
                             {"DOVIZID", l.currency},
                             {"KUR_YEREL", Rate(rateLocal)},
                             {"KUR_RAPOR", Rate(reportRate)},
                             {"ISKONTO1TUTAR", Money(discount)},
                             {"FISISK1TUTAR", Money(docDiscount)},
                             {"KDVDAHIL", l.vatIncluded ? 1 : 0},
                             {"KDVORANI", Percent(c.vatPercent * 100)},
                             {"KDVMATRAHI", Money(base)},
                             {"KDVTUTARI", Money(vat)},
                             {"OTVID", c.excise},
                             {"OTVMATRAHI", Money(excise ? base : 0)},
                             {"OTVTUTARI", Money(excise)},
                             {"PLASIYERID", l.salesman},
                             {"ACIKLAMA", l.note},
                             {"USETRG", l.countsForStock ? 1 : 0},
                             {"IPTAL", l.cancelled ? 1 : 0},
                             {"SUBEID", l.branch},
                             {"CIKIS_SUBEID", l.outBranch},
                             {"YETKIKODID", -1}});
  // Only stock cards ('S') on counted, live lines with a quantity move g.r.onHand, in base-unit
  // thousandths. Two boxes (2000) at a factor of 12,000 give 24,000. Side 0 adds and side 1
  // subtracts.
  if (kind == 'S' && l.countsForStock && !l.cancelled && !l.valueOnly) {
    const int64_t baseQty = MulDiv(qty, factor, 1000);
    g.r.onHand[{c.id, l.depot}] += l.side == 0 ? baseQty : -baseQty;
  }
  // base, vat and excise are local cents, for the caller to total into its document.
  return {id, base, vat, excise};
}

// A card and depot pair that no line has touched reads as 0.
int64_t OnHand(const Gen& g, int card, int depot) {
  auto it = g.r.onHand.find({card, depot});
  return it == g.r.onHand.end() ? 0 : it->second;
}

namespace {

// The link goes to the invoice only when the line has an invoice but no stock voucher. Otherwise
// it goes to the stock voucher, which may itself be -1.
void LinkSerial(Gen& g, const StockLine& l, int lineId, const SerialNumber& s, int state) {
  g.w.Insert("STK_SERIHAR", {{"ID", g.w.NextId("STK_SERIHAR")},
                             {"BOLUMID", l.section},
                             {"FISID", l.invoice >= 0 && l.voucher < 0 ? l.invoice : l.voucher},
                             {"FISHARID", lineId},
                             {"SERIID", s.id},
                             {"FATFISID", l.invoice},
                             {"DEPOID", l.depot},
                             {"DURUM", state}});
}

}  // namespace

// The serial ID is reserved now, but the STK_SERI card is written only by WriteSerialCards. The
// number is "SN", the last six characters of the card code (or the whole code if shorter), "-" and
// the ID, e.g. "SN123456-57". New serials start in stock (state 0) in the line's depot.
void SerialsIn(Gen& g, const StockLine& l, int lineId, int count) {
  for (int k = 0; k < count; ++k) {
    SerialNumber s;
    s.id = g.w.NextId("STK_SERI");
    s.card = l.card->id;
    s.number = "SN" + l.card->code.substr(l.card->code.size() > 6 ? l.card->code.size() - 6 : 0) +
               "-" + std::to_string(s.id);
    s.state = 0;
    s.inDepot = l.depot;
    s.inDate = l.date;
    g.r.serials.push_back(s);
    LinkSerial(g, l, lineId, s, 0);
  }
}

// Walks serials in the order they came in and takes the first that fit, until count is used up. If
// too few fit, the rest of count is dropped without any error.
void SerialsOut(Gen& g, const StockLine& l, int lineId, int count, int state) {
  for (SerialNumber& s : g.r.serials) {
    if (count == 0) break;
    // Serials that came back (state 2) count as in stock again and can leave once more.
    const bool inStock = s.state == 0 || s.state == 2;
    // Out of stock: the depot it is in; back from a customer: one that was sold.
    const bool fits = state == 2 ? s.state == 1 : inStock && s.inDepot == l.depot;
    if (s.card != l.card->id || !fits) continue;
    s.state = state;
    if (state == 2) {
      s.inDepot = l.depot;
      s.outDepot = -1;
    } else {
      s.outDepot = l.depot;
      s.outDate = l.date;
    }
    LinkSerial(g, l, lineId, s, state);
    --count;
  }
}

// Call only after all stock lines, since each card carries the state, depots and dates its last
// line left. A serial that never left has year 0 in outDate and gets no exit date. The warranty
// end is 730 days after entry.
void WriteSerialCards(Gen& g) {
  for (const SerialNumber& s : g.r.serials) {
    g.w.Insert("STK_SERI", {{"ID", s.id},
                            {"STOKID", s.card},
                            {"SERINO", s.number},
                            {"DURUM", s.state},
                            {"GIRISDEPOID", s.inDepot},
                            {"CIKISDEPOID", s.outDepot},
                            {"GIRISTARIHI", s.inDate},
                            {"CIKISTARIHI", s.outDate.year ? db::Value(s.outDate) : db::Value()},
                            {"GARANTIBITTARIH", s.inDate.AddDays(730)}});
  }
}

}  // namespace devir::demo
