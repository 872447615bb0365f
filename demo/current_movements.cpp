// Current-account vouchers of the demo's year: the opening balances an earlier transfer wrote on
// 1 January (one "DEVİR-" voucher per branch), debit and credit notes in several currencies and
// branches, the account whose balance differs in sign between its currencies, and at the end the
// matchings that close debit items with credit items.
#include <algorithm>
#include <map>

#include "demo/postings.h"

namespace devir::demo {

int writeVoucher(Gen& g, const Voucher& v) {
  const int id = v.id >= 0 ? v.id : g.w.nextId("CARI_FIS");
  const int64_t localRate = g.rateOn(v.currency, v.date);
  const int64_t otherRate = v.other ? g.rateOn(v.otherCurrency, v.date) : 0;
  g.w.insert("CARI_FIS",
             {{"ID", id},
              {"OWN_BOLUMID", v.owner.section},
              {"OWN_FISTIP", v.owner.type},
              {"OWNERID", v.owner.id},
              {"BOLUMID", v.section},
              {"FISTIP", v.type},
              {"FISNO", v.type == 10 ? "DEVİR-" + std::to_string(id) : docNumber("CF", id)},
              {"FISTAR", v.date},
              {"KARTID", v.card},
              {"ADI", v.cardName},
              {"TUTAR", money(v.amount)},
              {"DOVIZID", v.currency},
              {"KUR_YEREL", rate(localRate)},
              {"YEREL_TUTAR", money(localOf(v.amount, localRate))},
              {"KUR_RAPOR", rate(g.reportRateOn(v.date))},
              {"CI_KARTID", v.other ? v.other->id : -1},
              {"CI_ADI", v.other ? v.other->name : ""},
              {"CI_TUTAR", money(v.otherAmount)},
              {"CI_DOVIZID", v.other ? v.otherCurrency : -1},
              {"CI_KUR_YEREL", rate(otherRate)},
              {"CI_YEREL_TUTAR", money(localOf(v.otherAmount, otherRate))},
              {"POSAKTARFISID", v.posTransfer},
              {"MUHFISID", v.accounting},
              {"BASIMYAPILDI", 0},
              {"KKISLEMTAR", db::Timestamp{v.date, db::Time::of(12, 0, 0)}},
              {"KKVADE", db::Timestamp{v.date.addDays(30), db::Time::of(12, 0, 0)}},
              {"OZELGRUP1", -1},
              {"IZAH", v.note},
              {"SUBEID", v.branch},
              {"CI_SUBEID", v.other ? v.other->branch : -1},
              {"YETKIKODID", -1}});
  return id;
}

namespace {

// A note on an account: the voucher, its movement with the open item, its accounting voucher.
void note(Gen& g, const CurrentAccount& a, const db::Date& date, int side, int64_t amount,
          int branch, const std::string& text) {
  const int id = g.w.nextId("CARI_FIS");
  const int64_t local = localOf(amount, g.rateOn(a.currency, date));
  const Ledger& l = g.r.ledger;
  const int type = side == 0 ? doc::kDebitNote : doc::kCreditNote;
  const int accounting = postAccounting(
      g, date, doc::kJournalVoucher, {section::kCurrentVouchers, type, id}, branch,
      side == 0 ? std::vector<Posting>{{a.ledgerAccount, local, 0, ""}, {l.sales, 0, local, ""}}
                : std::vector<Posting>{{l.generalExpenses, local, 0, ""},
                                       {a.ledgerAccount, 0, local, ""}},
      text);
  Voucher v;
  v.id = id;
  v.type = type;
  v.date = date;
  v.card = a.id;
  v.cardName = a.name;
  v.amount = amount;
  v.currency = a.currency;
  v.accounting = accounting;
  v.branch = branch;
  v.note = text;
  writeVoucher(g, v);
  bookCurrent(g, a, section::kCurrentVouchers, type, id, date, side, amount, branch, text);
}

}  // namespace

void writeCurrentVouchers(Gen& g) {
  Rng rng = g.rng(21);
  const db::Date start = g.periodStart();
  // Balances brought in by the transfer of a year ago: one voucher per branch.
  std::map<int, int> vouchers;
  for (const CurrentAccount& a : g.r.accounts) {
    if (!rng.percent(60)) continue;
    auto v = vouchers.find(a.branch);
    if (v == vouchers.end()) {
      Voucher h;
      h.type = 10;
      h.date = start;
      h.card = a.id;
      h.cardName = a.name;
      h.currency = g.r.tl.id;
      h.branch = a.branch;
      h.note = "Devir İşlemi";
      v = vouchers.emplace(a.branch, writeVoucher(g, h)).first;
    }
    const int side = a.customer == rng.percent(90) ? 0 : 1;
    const int64_t local = rng.between(1000, 100000) * 100;
    const int64_t rate = g.rateOn(a.currency, start);
    CurrentMove m;
    m.type = 10;
    m.owner = v->second;
    m.account = &a;
    m.docNo = "DEVİR-" + std::to_string(v->second);
    m.note = "Devir İşlemi";
    m.date = start;
    m.side = side;
    m.amount = a.currency == g.r.tl.id ? local : mulDiv(local, 1000000, rate);
    m.currency = a.currency;
    m.localRate = rate;
    m.branch = a.branch;
    m.due = start.addDays(rng.between(-60, 45));
    bookCurrent(g, m);
    g.r.opening[a.ledgerAccount] += side == 0 ? localOf(m.amount, rate) : -localOf(m.amount, rate);
  }
  // The account whose dollar balance is a debit while its local and reporting balances are
  // credits: a large dollar debit early in the year, a slightly smaller credit at its end.
  const CurrentAccount& dollars = g.r.accounts.front();
  note(g, dollars, g.day(5), 0, 10000000, dollars.branch, "DÖVİZ BORÇ DEKONTU");
  note(g, dollars, g.day(g.daysInYear() - 10), 1, 9900000, dollars.branch, "DÖVİZ ALACAK DEKONTU");

  const int n = g.count(50);
  for (int i = 0; i < n; ++i) {
    const CurrentAccount& a = rng.pick(g.r.accounts);
    const db::Date date = g.day(rng.between(1, g.daysInYear() + 25));
    const int branch = rng.percent(70) ? a.branch : rng.pick(g.r.branches);
    const int64_t amount =
        a.currency == g.r.tl.id ? rng.between(100, 20000) * 100 : rng.between(10, 1000) * 100;
    note(g, a, date, rng.percent(60) ? 0 : 1, amount, branch,
         rng.percent(50) ? "VADE FARKI" : "FİYAT FARKI");
  }
}

void writeMatchings(Gen& g) {
  Rng rng = g.rng(22);
  // Per account and currency, debit items are closed by credit items in date order; some
  // accounts leave their last items open.
  std::map<std::pair<int, int>, std::vector<const OpenItem*>> debits, credits;
  for (const OpenItem& item : g.r.items) {
    if (!item.matchable) continue;
    (item.side == 0 ? debits : credits)[{item.account, item.currency}].push_back(&item);
  }
  auto byDate = [](const OpenItem* a, const OpenItem* b) {
    return a->docDate < b->docDate || (a->docDate == b->docDate && a->id < b->id);
  };
  for (auto& [key, ds] : debits) {
    auto c = credits.find(key);
    if (c == credits.end()) continue;
    std::vector<const OpenItem*>& cs = c->second;
    std::sort(ds.begin(), ds.end(), byDate);
    std::sort(cs.begin(), cs.end(), byDate);
    const bool leaveOpen = rng.percent(25);
    size_t di = 0, ci = 0;
    int64_t dLeft = ds[0]->amount, cLeft = cs[0]->amount;
    while (di < ds.size() && ci < cs.size()) {
      if (leaveOpen && di + 1 == ds.size()) break;
      const OpenItem& d = *ds[di];
      const OpenItem& cr = *cs[ci];
      const int64_t amount = std::min(dLeft, cLeft);
      if (amount > 0) {
        const int64_t localRate = g.rateOn(d.currency, std::max(d.docDate, cr.docDate));
        const int64_t local = localOf(amount, localRate);
        g.w.insert("ODEMETAHSILAT",
                   {{"ID", g.w.nextId("ODEMETAHSILAT")},
                    {"OWN_BOLUMID", -1},
                    {"OWN_FISTIP", -1},
                    {"CARIID", d.account},
                    {"FISID", -1},
                    {"FISHARID", -1},
                    {"TARIH", std::max(d.docDate, cr.docDate)},
                    {"BA", 2},
                    {"OWNERID", d.id},
                    {"SUBOWNERID", cr.id},
                    {"TUTAR", money(amount)},
                    {"DOVIZID", d.currency},
                    {"KUR_YEREL", rate(localRate)},
                    {"TUTAR_YEREL", money(local)},
                    {"TUTAR_RAPOR", money(mulDiv(local, 1000000, g.reportRateOn(d.docDate)))},
                    {"ODENENTUTAR", money(0)},
                    {"ISROUND", 0},
                    {"TAKSITNO", -1},
                    {"TAKSITCSKARTID", -1},
                    {"SUBEID", d.branch}});
      }
      dLeft -= amount;
      cLeft -= amount;
      if (dLeft == 0 && ++di < ds.size()) dLeft = ds[di]->amount;
      if (cLeft == 0 && ++ci < cs.size()) cLeft = cs[ci]->amount;
    }
  }
}

}  // namespace devir::demo
