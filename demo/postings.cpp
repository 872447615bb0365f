#include "demo/postings.h"

#include <cstdio>
#include <stdexcept>

namespace devir::demo {
namespace {

db::Date addMonths(const db::Date& d, int months) {
  int m = d.month - 1 + months;
  db::Date r{d.year + m / 12, m % 12 + 1, d.day};
  while (r.day > 28) {  // keep the day inside the month
    const db::Date probe = db::Date::fromDays(r.days());
    if (probe.month == r.month) break;
    --r.day;
  }
  return r;
}

}  // namespace

std::string docNumber(const char* prefix, int n) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%06d", prefix, n);
  return buf;
}

void audit(Gen& g, int table, int record, const db::Date& date) {
  g.w.insert("RECINFO", {{"ID", g.w.nextId("RECINFO")},
                         {"TABLEID", table},
                         {"RECORDID", record},
                         {"TIP", "I"},
                         {"KULLANICI_ADI", "ADMIN"},
                         {"ZAMAN", db::Timestamp{date, db::Time::of(9, 30, 0)}}});
}

int postAccounting(Gen& g, const db::Date& date, int type, const VoucherOwner& owner, int branch,
                   const std::vector<Posting>& lines, const std::string& note) {
  int64_t debit = 0, credit = 0;
  for (const Posting& p : lines) {
    debit += p.debit;
    credit += p.credit;
  }
  if (debit != credit) {
    throw std::logic_error("demo accounting voucher out of balance: " + note);
  }
  if (debit == 0) return -1;
  const int id = g.w.nextId("MUH_FIS");
  g.w.insert("MUH_FIS", {{"ID", id},
                         {"OWN_BOLUMID", owner.section},
                         {"OWN_FISTIP", owner.type},
                         {"OWNERID", owner.id},
                         {"FISTIP", type},
                         {"FISNO", docNumber("MF", id)},
                         {"FISTAR", date},
                         {"YEVMIYENO", id},
                         {"BORC", money(debit)},
                         {"ALACAK", money(credit)},
                         {"IZAH", note},
                         {"SUBEID", branch}});
  const bool closingPeriod = date < g.transferDate();
  for (const Posting& p : lines) {
    if (p.debit == 0 && p.credit == 0) continue;
    g.w.insert("MUH_HAREKET", {{"ID", g.w.nextId("MUH_HAREKET")},
                               {"FISID", id},
                               {"FISTIP", type},
                               {"FISTAR", date},
                               {"MUHHARID", -1},
                               {"HESID", p.account},
                               {"HESKODU", g.r.accountCodes.at(p.account)},
                               {"BORC", money(p.debit)},
                               {"ALACAK", money(p.credit)},
                               {"IZAH", p.note.empty() ? note : p.note},
                               {"EVRAKNO", docNumber("MF", id)},
                               {"SUBEID", branch}});
    if (closingPeriod) g.r.balance[p.account] += p.debit - p.credit;
  }
  return id;
}

int bookCurrent(Gen& g, const CurrentMove& m) {
  const CurrentAccount& a = *m.account;
  const int64_t localRate = m.localRate ? m.localRate : g.rateOn(m.currency, m.date);
  const int64_t local = localOf(m.amount, localRate);
  const int64_t reportRate = g.reportRateOn(m.date);
  const int64_t report = mulDiv(local, 1000000, reportRate);
  const db::Date due = m.due.year ? m.due : m.date;
  const int id = g.w.nextId("CARI_HAREKET");
  g.w.insert("CARI_HAREKET", {{"ID", id},
                              {"OWN_BOLUMID", m.section},
                              {"FISTIPI", m.type},
                              {"OWNERID", m.owner},
                              {"CARIID", a.id},
                              {"CARIADI", a.name},
                              {"EVRAKNO", m.docNo},
                              {"ISLEMTARIHI", m.date},
                              {"ISLEMTIPI", m.side},
                              {"TUTAR", money(m.amount)},
                              {"DOVIZID", m.currency},
                              {"KUR_YEREL", rate(localRate)},
                              {"YEREL_TUTAR", money(local)},
                              {"KUR_RAPOR", rate(reportRate)},
                              {"RAPOR_TUTAR", money(report)},
                              {"IZAH", m.note},
                              {"TARIH", due},
                              {"TAKSITNO", m.instalments > 0 ? 1 : -1},
                              {"SUBEID", m.branch}});
  const int n = m.instalments > 0 ? m.instalments : 1;
  int64_t left = m.amount;
  for (int k = 1; k <= n; ++k) {
    const int64_t part = k == n ? left : m.amount / n;
    left -= part;
    const int64_t partLocal = localOf(part, localRate);
    const int item = g.w.nextId("ODEMETAHSILAT");
    const db::Date itemDue = addMonths(due, k - 1);
    g.w.insert("ODEMETAHSILAT", {{"ID", item},
                                 {"OWN_BOLUMID", m.section},
                                 {"OWN_FISTIP", m.type},
                                 {"CARIID", a.id},
                                 {"FISID", m.owner},
                                 {"FISHARID", m.itemLine >= 0 ? m.itemLine : id},
                                 {"TARIH", itemDue},
                                 {"BA", m.side},
                                 {"OWNERID", -1},
                                 {"SUBOWNERID", -1},
                                 {"TUTAR", money(part)},
                                 {"DOVIZID", m.currency},
                                 {"KUR_YEREL", rate(localRate)},
                                 {"TUTAR_YEREL", money(partLocal)},
                                 {"TUTAR_RAPOR", money(mulDiv(partLocal, 1000000, reportRate))},
                                 {"ODENENTUTAR", money(0)},
                                 {"ISROUND", 0},
                                 {"TAKSITNO", m.instalments > 0 ? k : -1},
                                 {"TAKSITCSKARTID", m.bond},
                                 {"SUBEID", m.branch}});
    g.r.items.push_back(
        {item, a.id, m.side, m.currency, part, itemDue, m.date, m.branch, m.matchable});
  }
  return id;
}

int bookCurrent(Gen& g, const CurrentAccount& account, int section, int type, int owner,
                const db::Date& date, int side, int64_t amount, int branch,
                const std::string& note) {
  CurrentMove m;
  m.section = section;
  m.type = type;
  m.owner = owner;
  m.account = &account;
  m.docNo = docNumber("CF", owner);
  m.note = note;
  m.date = date;
  m.side = side;
  m.amount = amount;
  m.currency = account.currency;
  m.branch = branch;
  return bookCurrent(g, m);
}

StockLineResult writeStockLine(Gen& g, const StockLine& l) {
  const StockCard& c = *l.card;
  const char kind = l.cardKind ? l.cardKind : c.kind;
  const int64_t factor = l.secondUnit ? c.unit2Factor : 1000;
  const int unit = l.secondUnit ? c.unit2 : c.unit;
  const int64_t rateLocal = g.rateOn(l.currency, l.date);
  const int64_t reportRate = g.reportRateOn(l.date);
  const int64_t qty = l.valueOnly ? 1000 : l.qty;
  const int64_t gross = mulDiv(qty, l.price, 1000);
  const int64_t localGross = localOf(gross, rateLocal);
  const int64_t localPrice = localOf(l.price, rateLocal);
  const int64_t discount = localOf(l.discount, rateLocal);
  const int64_t docDiscount = localOf(l.docDiscount, rateLocal);
  const int64_t net = localGross - discount - docDiscount;
  int64_t base = net, vat = 0, excise = 0;
  if (l.vatIncluded) {
    base = mulDiv(net, 100, 100 + c.vatPercent);
    vat = net - base;
  } else {
    if (c.excise >= 0) excise = mulDiv(base, 10, 100);
    vat = mulDiv(base + excise, c.vatPercent, 100);
  }
  const int id = g.w.nextId("STK_FIS_HAR");
  g.w.insert("STK_FIS_HAR", {{"ID", id},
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
                             {"MIKTAR", quantity(qty)},
                             {"BIRIMID", unit},
                             {"BIRIM1KATSAYI", quantity(factor)},
                             {"BIRIM2KATSAYI", quantity(c.unit2 >= 0 ? c.unit2Factor : 0)},
                             {"BIRIM3KATSAYI", quantity(0)},
                             {"FIYAT", money(localPrice)},
                             {"DFIYAT", money(l.price)},
                             {"TUTAR", money(localGross)},
                             {"DTUTAR", money(gross)},
                             {"DOVIZID", l.currency},
                             {"KUR_YEREL", rate(rateLocal)},
                             {"KUR_RAPOR", rate(reportRate)},
                             {"ISKONTO1TUTAR", money(discount)},
                             {"FISISK1TUTAR", money(docDiscount)},
                             {"KDVDAHIL", l.vatIncluded ? 1 : 0},
                             {"KDVORANI", percent(c.vatPercent * 100)},
                             {"KDVMATRAHI", money(base)},
                             {"KDVTUTARI", money(vat)},
                             {"OTVID", c.excise},
                             {"OTVMATRAHI", money(excise ? base : 0)},
                             {"OTVTUTARI", money(excise)},
                             {"PLASIYERID", l.salesman},
                             {"ACIKLAMA", l.note},
                             {"USETRG", l.countsForStock ? 1 : 0},
                             {"IPTAL", l.cancelled ? 1 : 0},
                             {"SUBEID", l.branch},
                             {"CIKIS_SUBEID", l.outBranch},
                             {"YETKIKODID", -1}});
  if (kind == 'S' && l.countsForStock && !l.cancelled && !l.valueOnly) {
    const int64_t baseQty = mulDiv(qty, factor, 1000);
    g.r.onHand[{c.id, l.depot}] += l.side == 0 ? baseQty : -baseQty;
  }
  return {id, base, vat, excise};
}

int64_t onHand(const Gen& g, int card, int depot) {
  auto it = g.r.onHand.find({card, depot});
  return it == g.r.onHand.end() ? 0 : it->second;
}

namespace {

void linkSerial(Gen& g, const StockLine& l, int lineId, const SerialNumber& s, int state) {
  g.w.insert("STK_SERIHAR", {{"ID", g.w.nextId("STK_SERIHAR")},
                             {"BOLUMID", l.section},
                             {"FISID", l.invoice >= 0 && l.voucher < 0 ? l.invoice : l.voucher},
                             {"FISHARID", lineId},
                             {"SERIID", s.id},
                             {"FATFISID", l.invoice},
                             {"DEPOID", l.depot},
                             {"DURUM", state}});
}

}  // namespace

void serialsIn(Gen& g, const StockLine& l, int lineId, int count) {
  for (int k = 0; k < count; ++k) {
    SerialNumber s;
    s.id = g.w.nextId("STK_SERI");
    s.card = l.card->id;
    s.number = "SN" + l.card->code.substr(l.card->code.size() > 6 ? l.card->code.size() - 6 : 0) +
               "-" + std::to_string(s.id);
    s.state = 0;
    s.inDepot = l.depot;
    s.inDate = l.date;
    g.r.serials.push_back(s);
    linkSerial(g, l, lineId, s, 0);
  }
}

void serialsOut(Gen& g, const StockLine& l, int lineId, int count, int state) {
  for (SerialNumber& s : g.r.serials) {
    if (count == 0) break;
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
    linkSerial(g, l, lineId, s, state);
    --count;
  }
}

void writeSerialCards(Gen& g) {
  for (const SerialNumber& s : g.r.serials) {
    g.w.insert("STK_SERI", {{"ID", s.id},
                            {"STOKID", s.card},
                            {"SERINO", s.number},
                            {"DURUM", s.state},
                            {"GIRISDEPOID", s.inDepot},
                            {"CIKISDEPOID", s.outDepot},
                            {"GIRISTARIHI", s.inDate},
                            {"CIKISTARIHI", s.outDate.year ? db::Value(s.outDate) : db::Value()},
                            {"GARANTIBITTARIH", s.inDate.addDays(730)}});
  }
}

}  // namespace devir::demo
