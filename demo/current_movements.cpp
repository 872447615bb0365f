// Current-account vouchers of the demo's year: the opening balances an earlier transfer wrote on
// 1 January (one "DEVİR-" voucher per branch), debit and credit notes in several currencies and
// branches, the account whose balance differs in sign between its currencies, and at the end the
// matchings that close debit items with credit items.
#include <algorithm>
#include <map>

#include "demo/postings.h"

namespace devir::demo {

// Uses v.id when the caller has already reserved one (Note does this) and otherwise takes a new
// id. Type 10 vouchers are numbered "DEVİR-<id>"; every other type gets a CF document number. The
// id is returned so that movements and accounting can point at the voucher.
int WriteVoucher(Gen& g, const Voucher& v) {
  const int id = v.id >= 0 ? v.id : g.w.NextId("CARI_FIS");
  const int64_t localRate = g.RateOn(v.currency, v.date);
  // With no counter-card the rate is 0, and the CI_ columns hold -1, an empty name and the local
  // value of otherAmount at rate 0.
  const int64_t otherRate = v.other ? g.RateOn(v.otherCurrency, v.date) : 0;
  g.w.Insert("CARI_FIS",
             {{"ID", id},
              {"OWN_BOLUMID", v.owner.section},
              {"OWN_FISTIP", v.owner.type},
              {"OWNERID", v.owner.id},
              {"BOLUMID", v.section},
              {"FISTIP", v.type},
              {"FISNO", v.type == 10 ? "DEVİR-" + std::to_string(id) : DocNumber("CF", id)},
              {"FISTAR", v.date},
              {"KARTID", v.card},
              {"ADI", v.cardName},
              {"TUTAR", Money(v.amount)},
              {"DOVIZID", v.currency},
              {"KUR_YEREL", Rate(localRate)},
              {"YEREL_TUTAR", Money(LocalOf(v.amount, localRate))},
              {"KUR_RAPOR", Rate(g.ReportRateOn(v.date))},
              {"CI_KARTID", v.other ? v.other->id : -1},
              {"CI_ADI", v.other ? v.other->name : ""},
              {"CI_TUTAR", Money(v.otherAmount)},
              {"CI_DOVIZID", v.other ? v.otherCurrency : -1},
              {"CI_KUR_YEREL", Rate(otherRate)},
              {"CI_YEREL_TUTAR", Money(LocalOf(v.otherAmount, otherRate))},
              {"POSAKTARFISID", v.posTransfer},
              {"MUHFISID", v.accounting},
              {"BASIMYAPILDI", 0},
              {"KKISLEMTAR", db::Timestamp{v.date, db::Time::Of(12, 0, 0)}},
              {"KKVADE", db::Timestamp{v.date.AddDays(30), db::Time::Of(12, 0, 0)}},
              {"OZELGRUP1", -1},
              {"IZAH", v.note},
              {"SUBEID", v.branch},
              {"CI_SUBEID", v.other ? v.other->branch : -1},
              {"YETKIKODID", -1}});
  return id;
}

namespace {

// A note on an account: the voucher, its movement with the open item, its accounting voucher.
void Note(Gen& g, const CurrentAccount& a, const db::Date& date, int side, int64_t amount,
          int branch, const std::string& text) {
  // The id is reserved first because the accounting voucher names this voucher as its owner before
  // the voucher row exists.
  const int id = g.w.NextId("CARI_FIS");
  const int64_t local = LocalOf(amount, g.RateOn(a.currency, date));
  const Ledger& l = g.r.ledger;
  const int type = side == 0 ? doc::kDebitNote : doc::kCreditNote;
  // A debit note (side 0) debits the account's ledger account and credits sales. A credit note
  // debits general expenses and credits the account. Both use the local value.
  const int accounting = PostAccounting(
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
  WriteVoucher(g, v);
  // This adds the current movement and the open item that WriteMatchings later pairs up.
  BookCurrent(g, a, section::kCurrentVouchers, type, id, date, side, amount, branch, text);
}

}  // namespace

void WriteCurrentVouchers(Gen& g) {
  Rng rng = g.Rng(21);
  const db::Date start = g.PeriodStart();
  // Balances brought in by the transfer of a year ago: one voucher per branch.
  std::map<int, int> vouchers;
  for (const CurrentAccount& a : g.r.accounts) {
    if (!rng.Percent(60)) continue;
    auto v = vouchers.find(a.branch);
    // The first account drawn in a branch creates that branch's header in the local currency,
    // under its own name. Later accounts of the same branch book against the same header.
    if (v == vouchers.end()) {
      Voucher h;
      h.type = 10;
      h.date = start;
      h.card = a.id;
      h.cardName = a.name;
      h.currency = g.r.tl.id;
      h.branch = a.branch;
      h.note = "Devir İşlemi";
      v = vouchers.emplace(a.branch, WriteVoucher(g, h)).first;
    }
    // 90% of customers open with a debit and 90% of suppliers with a credit: for a supplier, a
    // true draw gives false == true, so side 1.
    const int side = a.customer == rng.Percent(90) ? 0 : 1;
    const int64_t local = rng.Between(1000, 100000) * 100;
    const int64_t rate = g.RateOn(a.currency, start);
    CurrentMove m;
    m.type = 10;
    m.owner = v->second;
    m.account = &a;
    m.docNo = "DEVİR-" + std::to_string(v->second);
    m.note = "Devir İşlemi";
    m.date = start;
    m.side = side;
    // A local amount is converted into the account's currency. For example, local 300000 at rate
    // 30000000 gives 300000 × 1000000 / 30000000 = 10000.
    m.amount = a.currency == g.r.tl.id ? local : MulDiv(local, 1000000, rate);
    m.currency = a.currency;
    m.localRate = rate;
    m.branch = a.branch;
    m.due = start.AddDays(rng.Between(-60, 45));
    BookCurrent(g, m);
    // The ledger opening is summed back from the converted amount, so any rounding from the
    // conversion is included. Debits count as positive.
    g.r.opening[a.ledgerAccount] += side == 0 ? LocalOf(m.amount, rate) : -LocalOf(m.amount, rate);
  }
  // The account whose dollar balance is a debit while its local and reporting balances are
  // credits: a large dollar debit early in the year, a slightly smaller credit at its end.
  const CurrentAccount& dollars = g.r.accounts.front();
  // This gives a dollar debit of 100000 net. Its local balance becomes a credit only if the later
  // rate exceeds the day-5 rate by more than 10000000/9900000, about 1%.
  Note(g, dollars, g.Day(5), 0, 10000000, dollars.branch, "DÖVİZ BORÇ DEKONTU");
  Note(g, dollars, g.Day(g.DaysInYear() - 10), 1, 9900000, dollars.branch, "DÖVİZ ALACAK DEKONTU");

  // Dates run up to 25 days past the year's end, into January.
  const int n = g.Count(50);
  for (int i = 0; i < n; ++i) {
    const CurrentAccount& a = rng.Pick(g.r.accounts);
    const db::Date date = g.Day(rng.Between(1, g.DaysInYear() + 25));
    // 70% of notes use the account's own branch; the rest use any branch.
    const int branch = rng.Percent(70) ? a.branch : rng.Pick(g.r.branches);
    const int64_t amount =
        a.currency == g.r.tl.id ? rng.Between(100, 20000) * 100 : rng.Between(10, 1000) * 100;
    Note(g, a, date, rng.Percent(60) ? 0 : 1, amount, branch,
         rng.Percent(50) ? "VADE FARKI" : "FİYAT FARKI");
  }
}

// The result is written as ODEMETAHSILAT rows that link a debit item (OWNERID) to a credit item
// (SUBOWNERID).
void WriteMatchings(Gen& g) {
  Rng rng = g.Rng(22);
  // Per account and currency, debit items are closed by credit items in date order; some
  // accounts leave their last items open.
  std::map<std::pair<int, int>, std::vector<const OpenItem*>> debits, credits;
  for (const OpenItem& item : g.r.items) {
    if (!item.matchable) continue;
    (item.side == 0 ? debits : credits)[{item.account, item.currency}].push_back(&item);
  }
  // Ties on date are broken by id, so the order is fixed.
  auto byDate = [](const OpenItem* a, const OpenItem* b) {
    return a->docDate < b->docDate || (a->docDate == b->docDate && a->id < b->id);
  };
  for (auto& [key, ds] : debits) {
    auto c = credits.find(key);
    // Keys with only debits or only credits stay fully open.
    if (c == credits.end()) continue;
    std::vector<const OpenItem*>& cs = c->second;
    std::sort(ds.begin(), ds.end(), byDate);
    std::sort(cs.begin(), cs.end(), byDate);
    // With leaveOpen, the loop stops on reaching the last debit, so that debit and any credit left
    // over stay open.
    const bool leaveOpen = rng.Percent(25);
    size_t di = 0, ci = 0;
    // Both lists are non-empty, because a key only exists after a push_back.
    int64_t dLeft = ds[0]->amount, cLeft = cs[0]->amount;
    while (di < ds.size() && ci < cs.size()) {
      if (leaveOpen && di + 1 == ds.size()) break;
      const OpenItem& d = *ds[di];
      const OpenItem& cr = *cs[ci];
      // The two lists are walked in step. For example, debits 100 and 50 against a credit of 120
      // give 100, then 20; the second debit keeps 30 open because the credits run out.
      const int64_t amount = std::min(dLeft, cLeft);
      if (amount > 0) {
        // The rate is taken on the later of the two dates, but TUTAR_RAPOR uses the report rate on
        // the debit's date.
        const int64_t localRate = g.RateOn(d.currency, std::max(d.docDate, cr.docDate));
        const int64_t local = LocalOf(amount, localRate);
        g.w.Insert("ODEMETAHSILAT",
                   {{"ID", g.w.NextId("ODEMETAHSILAT")},
                    {"OWN_BOLUMID", -1},
                    {"OWN_FISTIP", -1},
                    {"CARIID", d.account},
                    {"FISID", -1},
                    {"FISHARID", -1},
                    {"TARIH", std::max(d.docDate, cr.docDate)},
                    {"BA", 2},
                    {"OWNERID", d.id},
                    {"SUBOWNERID", cr.id},
                    {"TUTAR", Money(amount)},
                    {"DOVIZID", d.currency},
                    {"KUR_YEREL", Rate(localRate)},
                    {"TUTAR_YEREL", Money(local)},
                    {"TUTAR_RAPOR", Money(MulDiv(local, 1000000, g.ReportRateOn(d.docDate)))},
                    {"ODENENTUTAR", Money(0)},
                    {"ISROUND", 0},
                    {"TAKSITNO", -1},
                    {"TAKSITCSKARTID", -1},
                    {"SUBEID", d.branch}});
      }
      dLeft -= amount;
      cLeft -= amount;
      // An exhausted item moves its list forward. Reaching either end stops the while loop.
      if (dLeft == 0 && ++di < ds.size()) dLeft = ds[di]->amount;
      if (cLeft == 0 && ++ci < cs.size()) cLeft = cs[ci]->amount;
    }
  }
}

}  // namespace devir::demo
