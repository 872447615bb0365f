// The demo's accounting frame: the opening voucher of 1 January built from the balances the
// period started with (the capital account takes the difference), the closing voucher of
// 31 December that brings every account to zero (for the companies that keep one), and the
// year's tax returns.
#include "demo/postings.h"

namespace devir::demo {

// The opening is built from g.r.opening and the closing from g.r.balance, so both maps must be
// filled before this runs.
void WriteAccountingOpeningAndClosing(Gen& g) {
  std::vector<Posting> opening;
  int64_t net = 0;
  for (const auto& [account, balance] : g.r.opening) {
    if (balance == 0) continue;
    // A positive balance becomes a debit and a negative one a credit, e.g. -500 gives a credit of
    // 500; zero balances get no line.
    opening.push_back({account, balance > 0 ? balance : 0, balance < 0 ? -balance : 0, ""});
    net += balance;
  }
  // The capital account balances the voucher: net debits of 1200 give it a credit of 1200, net
  // credits a debit of the same size.
  opening.push_back({g.r.ledger.capital, net < 0 ? -net : 0, net > 0 ? net : 0, "SERMAYE"});
  PostAccounting(g, g.PeriodStart(), 10, {}, g.r.branches.front(), opening, "Açılış Fişi");
  // Companies without a closing voucher stop after the opening.
  if (!g.closingVoucher) return;
  std::vector<Posting> closing;
  for (const auto& [account, balance] : g.r.balance) {
    if (balance == 0) continue;
    // Each balance is reversed, a debit balance credited and a credit balance debited, so every
    // account ends at zero.
    closing.push_back({account, balance < 0 ? -balance : 0, balance > 0 ? balance : 0, ""});
  }
  PostAccounting(g, db::Date{g.year, 12, 31}, doc::kClosingVoucher, {}, g.r.branches.front(),
                 closing, "Kapanış Fişi");
}

void WriteTaxReturns(Gen& g) {
  Rng rng = g.Rng(25);
  int64_t carried = 0;
  for (int month = 1; month <= 12; ++month) {
    // Each month is filed on the 26th of the next month; December's goes to 26 January of the next
    // year, since 12 % 12 + 1 = 1.
    const db::Date filed{month == 12 ? g.year + 1 : g.year, month % 12 + 1, 26};
    const int64_t base = rng.Between(100000, 900000) * 100;
    // The tax due is a fifth of the base; the deductible part is 60 to 110 percent of it.
    const int64_t due = base / 5, deductible = due * rng.Between(60, 110) / 100;
    // An excess of deductible and carried tax carries into next month, e.g. due 100, deductible
    // 110, carried 0 gives pay -10, so 10 carries and nothing is payable.
    const int64_t pay = due - deductible - carried;
    carried = pay < 0 ? -pay : 0;
    g.w.Insert("BYN_KDV1", {{"ID", g.w.NextId("BYN_KDV1")},
                            {"YILI", g.year},
                            {"DONEMI", month},
                            {"TARIH", filed},
                            {"MATRAH", Money(base)},
                            {"HESAPLANAN_KDV", Money(due)},
                            {"INDIRILECEK_KDV", Money(deductible)},
                            {"DEVREDEN_KDV", Money(carried)},
                            {"ODENECEK_KDV", Money(pay > 0 ? pay : 0)}});
    // This return takes a twentieth of the base, with tax of a two-hundredth.
    g.w.Insert("BYN_KDV2", {{"ID", g.w.NextId("BYN_KDV2")},
                            {"YILI", g.year},
                            {"DONEMI", month},
                            {"TARIH", filed},
                            {"MATRAH", Money(base / 20)},
                            {"TEVKIFAT_KDV", Money(base / 200)},
                            {"ODENECEK_KDV", Money(base / 200)}});
    // This return takes a quarter of the base, with a fortieth of the base both withheld and
    // payable.
    g.w.Insert("BYN_MUHTASAR", {{"ID", g.w.NextId("BYN_MUHTASAR")},
                                {"YILI", g.year},
                                {"DONEMI", month},
                                {"TARIH", filed},
                                {"MATRAH", Money(base / 4)},
                                {"KESINTI", Money(base / 40)},
                                {"ODENECEK", Money(base / 40)}});
  }
}

}  // namespace devir::demo
