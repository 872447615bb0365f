// Fixed assets of a demo company: the cards, their purchase lines, a depreciation schedule
// over the closing year and the next, and the monthly depreciation vouchers that posted it.
#include <map>

#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

// Finds the day before the first of the next month. December rolls over to 1 January of the
// following year, so (2025, 12) gives 2025-12-31.
db::Date MonthEnd(int year, int month) {
  const db::Date first = month == 12 ? db::Date{year + 1, 1, 1} : db::Date{year, month + 1, 1};
  return first.AddDays(-1);
}

}  // namespace

void WriteFixedAssets(Gen& g) {
  Rng rng = g.Rng(10);
  const Ledger& l = g.r.ledger;
  struct Asset {
    int id;
    int64_t cost, monthly;
    bool vehicle;
    int firstMonth;  // months since January of the closing year of its first depreciation
  };
  std::vector<Asset> assets;
  // Fifteen assets at scale 1, and at least one at any scale.
  const int n = g.Count(15);
  const int branch = g.r.branches.front();
  for (int i = 1; i <= n; ++i) {
    Asset a;
    a.id = g.w.NextId("SBT_KIYMET");
    a.vehicle = i % 4 == 0;
    // Costs are drawn in thousands of currency units. A vehicle costs 800,000 to 2,500,000; any
    // other asset costs 10,000 to 300,000. For example, a draw of 1200 becomes 120,000,000 cents.
    a.cost = (a.vehicle ? rng.Between(800, 2500) : rng.Between(10, 300)) * 100000;
    // Integer division truncates. A cost of 1,000,000 cents gives 16,666 cents a month, so 60
    // months leave 40 cents undepreciated.
    a.monthly = a.cost / 60;  // five years, straight line
    // Most were bought in earlier years; some during the closing year.
    const bool bought = i % 3 == 0;
    // Day indexes 0 to 300 always fall inside the closing year, so an asset bought this year
    // starts depreciating in a month from January to October.
    const db::Date purchase = bought ? g.Day(rng.Between(0, 300))
                                     : db::Date{g.year - rng.Between(1, 3), rng.Between(1, 12), 15};
    a.firstMonth = bought ? purchase.month : 1;
    const int account = a.vehicle ? l.vehicles : l.fixtures;
    // The last asset is written with DURUM 0, and the others with 1.
    g.w.Insert("SBT_KIYMET", {{"ID", a.id},
                              {"KOD", DocNumber("DM", i)},
                              {"ADI", a.vehicle ? "BİNEK OTO " + names::Digits(rng, 2) + " ABC " +
                                                      names::Digits(rng, 3)
                                                : "BÜRO DEMİRBAŞI " + std::to_string(i)},
                              {"DURUM", i == n ? 0 : 1},
                              {"BIRIMID", g.Group(kUnit)[0]},
                              {"DEPARTMANID", rng.Pick(g.Group(kAssetDepartment))},
                              {"KDVID", g.r.vats.back().id},
                              {"IND_ALISKDVID", g.r.vats.back().id},
                              {"HES_SATISKDVID", g.r.vats.back().id},
                              {"SBTKIYMETHES_ID", account},
                              {"MHES_AKH_ID", l.depreciation},
                              {"MHES_SKH_ID", l.sales},
                              {"MHES_SKAR_ID", l.sales},
                              {"MHES_SZARAR_ID", l.generalExpenses},
                              {"MHES_AMORT_GIDER_ID", l.depreciationExpense},
                              {"MHES_BIRIK_AMORT_ID", l.depreciation},
                              {"OZELGRUP1", -1},
                              {"YETKIKODID", -1},
                              {"ALISTARIHI", purchase},
                              {"KULLANIMTARIHI", purchase},
                              {"ALISBEDELI", Money(a.cost)},
                              {"MIKTAR", Quantity(1000)},
                              {"AMORTISMANYONTEMI", 0},
                              {"AMORTISMANORANI", Rate(20000000)},
                              {"FAYDALIOMUR", 5},
                              {"SERINO", names::Digits(rng, 8)},
                              {"PLAKA", a.vehicle ? "34 ABC " + names::Digits(rng, 3) : ""}});
    Audit(g, 1033, a.id, purchase);
    // Only the first asset gets an attached media row.
    if (i == 1) {
      g.w.Insert("MEDIA", {{"ID", g.w.NextId("MEDIA")},
                           {"BOLUMID", section::kAssets},
                           {"KARTID", a.id},
                           {"SUBTIP", 0},
                           {"ADI", "FATURA GÖRÜNTÜSÜ"},
                           {"DOSYAADI", "DM000001.jpg"},
                           {"ICERIK", db::Bytes{"JFIF demo"}}});
    }
    // The purchase line of the asset (card type 'A').
    const int supplier = [&] {
      // Takes the first active supplier in the local currency. When no account matches, -1 is
      // returned and written as CARIID.
      for (const CurrentAccount& c : g.r.accounts) {
        if (!c.customer && c.currency == g.r.tl.id && c.active) return c.id;
      }
      return -1;
    }();
    // VAT is taken as a fifth of the cost (20%). For example, 10,000,000 cents carries 2,000,000
    // cents of VAT. The local rate is written as 1.000000 because the line is in the local
    // currency.
    g.w.Insert("STK_FIS_HAR", {{"ID", g.w.NextId("STK_FIS_HAR")},
                               {"BOLUMID", section::kAssets},
                               {"FISTIP", 1},
                               {"FISTAR", purchase},
                               {"ISLEMTIPI", 0},
                               {"KARTTIPI", "A"},
                               {"KARTID", a.id},
                               {"DEPOID", g.r.depots.front().id},
                               {"CARIID", supplier},
                               {"MIKTAR", Quantity(1000)},
                               {"BIRIMID", g.Group(kUnit)[0]},
                               {"BIRIM1KATSAYI", Quantity(1000)},
                               {"FIYAT", Money(a.cost)},
                               {"DFIYAT", Money(a.cost)},
                               {"TUTAR", Money(a.cost)},
                               {"DTUTAR", Money(a.cost)},
                               {"DOVIZID", g.r.tl.id},
                               {"KUR_YEREL", Rate(1000000)},
                               {"KUR_RAPOR", Rate(g.ReportRateOn(purchase))},
                               {"KDVORANI", Percent(2000)},
                               {"KDVMATRAHI", Money(a.cost)},
                               {"KDVTUTARI", Money(a.cost / 5)},
                               {"USETRG", 1},
                               {"SUBEID", branch}});
    // An asset from an earlier year enters the opening balance of its asset account at cost.
    if (!bought) {
      g.r.opening[account] += a.cost;
    }
    // An asset bought this year instead gets a purchase voucher. It debits the asset account and
    // input VAT, and credits suppliers with the gross: for example, cost 100,000 plus VAT 20,000
    // gives a credit of 120,000.
    if (bought) {
      PostAccounting(g, purchase, doc::kJournalVoucher, {section::kAssets, 1, a.id}, branch,
                     {{account, a.cost, 0, ""},
                      {l.vatIn, a.cost / 5, 0, ""},
                      {l.suppliers, 0, a.cost + a.cost / 5, ""}},
                     "DEMİRBAŞ ALIŞI");
    }
    g.r.assets.push_back(a.id);
    assets.push_back(a);
  }

  // Monthly depreciation vouchers of the closing year and of January after it; the rest of
  // the next year is scheduled but not yet posted.
  std::map<int, std::pair<int, int>> posted;  // month index -> (voucher, accounting voucher)
  for (int m = 1; m <= 13; ++m) {
    // Month indexes 1 to 12 are the closing year. Index 13 maps to year + 1, month 1, which is the
    // single posted month of the next year.
    const db::Date date = MonthEnd(g.year + (m - 1) / 12, (m - 1) % 12 + 1);
    int64_t total = 0;
    for (const Asset& a : assets) {
      // Each asset whose first month has arrived adds its monthly amount. Every asset counts at m
      // = 13, since no first month exceeds 12.
      if (m >= a.firstMonth) total += a.monthly;
    }
    // The voucher's ID is taken before PostAccounting so the accounting voucher can refer to it.
    // The voucher row then stores the accounting voucher's ID, which links them both ways.
    const int voucher = g.w.NextId("SBT_KIYMET_AMORT_FIS");
    const int accounting =
        PostAccounting(g, date, doc::kJournalVoucher, {section::kAssets, 2, voucher}, branch,
                       {{l.depreciationExpense, total, 0, ""}, {l.depreciation, 0, total, ""}},
                       "AMORTİSMAN " + std::to_string(m));
    g.w.Insert("SBT_KIYMET_AMORT_FIS", {{"ID", voucher},
                                        {"FISNO", DocNumber("AM", voucher)},
                                        {"TARIH", date},
                                        {"DONEM", (m - 1) % 12 + 1},
                                        {"TUTAR", Money(total)},
                                        {"MUHFISID", accounting},
                                        {"IZAH", "AYLIK AMORTİSMAN"},
                                        {"SUBEID", branch}});
    posted[m] = {voucher, accounting};
  }
  for (const Asset& a : assets) {
    // An asset whose first month is January starts with 0 to 2 years already accumulated. For
    // example, a monthly amount of 16,666 and a draw of 2 give 399,984 cents. That amount comes
    // off the opening balance of accumulated depreciation.
    int64_t accumulated = a.monthly * 12 * (a.firstMonth == 1 ? rng.Between(0, 2) : 0);
    g.r.opening[l.depreciation] -= accumulated;
    // The schedule runs through month 24, December of the next year. Months 14 to 24 have no
    // posted voucher, so their rows carry SBTFISID 0 and MUHFISID -1.
    for (int m = a.firstMonth; m <= 24; ++m) {
      accumulated += a.monthly;
      auto p = posted.find(m);
      g.w.Insert("SBT_KIYMET_AMORTISMAN",
                 {{"ID", g.w.NextId("SBT_KIYMET_AMORTISMAN")},
                  {"KARTID", a.id},
                  {"AMORTISMAN_TARIHI", MonthEnd(g.year + (m - 1) / 12, (m - 1) % 12 + 1)},
                  {"YIL", g.year + (m - 1) / 12},
                  {"DONEM", (m - 1) % 12 + 1},
                  {"MATRAH", Money(a.cost)},
                  {"TUTAR", Money(a.monthly)},
                  {"BIRIKMISTUTAR", Money(accumulated)},
                  {"KALANTUTAR", Money(a.cost - accumulated)},
                  {"SBTFISID", p == posted.end() ? 0 : p->second.first},
                  {"MUHFISID", p == posted.end() ? -1 : p->second.second}});
    }
  }
}

}  // namespace devir::demo
