// Current accounts (customers and suppliers) of a demo company with their authorised persons,
// addresses, identity records, bank lists and attached documents.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {

// Each account gets a CARI row and its side records, then joins g.r.accounts, which later vouchers
// pick from. Every draw below uses the same rng, so adding, removing or reordering a draw changes
// all the values drawn after it.
void WriteCurrentAccounts(Gen& g) {
  Rng rng = g.Rng(8);
  const Ledger& l = g.r.ledger;
  const int n = g.Count(300);
  for (int i = 1; i <= n; ++i) {
    CurrentAccount a;
    a.id = g.w.NextId("CARI");
    // Account 1 is always a customer; the others are customers 70% of the time.
    a.customer = i == 1 || rng.Percent(70);
    a.code = DocNumber(a.customer ? "M" : "T", i);
    a.person = rng.Percent(20);
    a.name = a.person ? names::Person(rng) : names::Company(rng);
    // The first account trades in dollars, so that its balance can differ in sign between
    // the dollar, local and reporting amounts; a few others in foreign currency too.
    const int currencyDraw = rng.Between(0, 99);
    a.currency = i == 1 || currencyDraw < 8 ? g.r.usd.id
                 : currencyDraw < 12        ? g.r.eur.id
                                            : g.r.tl.id;
    a.branch = rng.Pick(g.r.branches);
    // The first two accounts are always active.
    a.active = i <= 2 || rng.Percent(96);
    // Suppliers get -1 here and in the other customer-only columns below.
    a.salesman = a.customer ? rng.Pick(g.r.salesmen) : -1;
    a.plan = rng.Percent(40) ? rng.Pick(g.r.plans) : -1;
    // The i-th account of the loop is paired with the i-th customer leaf, whether or not the
    // earlier accounts were customers. With three leaves and account 2 a supplier, customers 1 and
    // 3 get leaves 0 and 2, leaf 1 goes unused, and customers from 4 on share l.customers.
    const size_t bigCustomer = static_cast<size_t>(i - 1);
    const int salesAccount = a.customer && bigCustomer < l.customerLeaves.size()
                                 ? l.customerLeaves[bigCustomer]
                                 : l.customers;
    a.ledgerAccount = a.customer ? salesAccount : l.suppliers;
    // Only customers can carry limits; when they do, both limit types are filled together.
    const bool limits = a.customer && rng.Percent(30);
    // The payment plan goes to the purchase or the sales column by account type. MUHHES_ALIS is
    // always the supplier account, even for customers.
    g.w.Insert("CARI", {{"ID", a.id},
                        {"KOD", a.code},
                        {"ADI", a.name},
                        {"TIP", a.customer ? 0 : 1},
                        {"DURUM", a.active ? 1 : 0},
                        {"SAHIS", a.person ? 1 : 0},
                        {"VERGIDAIRESI", names::Pick(rng, names::kCities)},
                        {"VERGINO", a.person ? "" : names::Digits(rng, 10)},
                        {"TCKIMLIKNO", a.person ? names::Digits(rng, 11) : ""},
                        {"DOVIZID", a.currency},
                        {"ALIS_OT_PLANID", a.customer ? -1 : a.plan},
                        {"SATIS_OT_PLANID", a.customer ? a.plan : -1},
                        {"ALISKURYERIID", -1},
                        {"SATISKURYERIID", a.customer ? rng.Pick(g.Group(kCourier)) : -1},
                        {"ALIS_GRUPID", a.customer ? -1 : g.Group(kPurchaseGroup)[0]},
                        {"SATIS_GRUPID", a.customer ? rng.Pick(g.Group(kSalesGroup)) : -1},
                        {"MUHHES_ALIS", l.suppliers},
                        {"MUHHES_SATIS", salesAccount},
                        {"PLASIYERID", a.salesman},
                        {"OZELGRUP1", rng.Pick(g.Group(kCurrentGroup))},
                        {"OZELGRUP2", rng.Pick(g.Group(kRegion))},
                        {"OZELALAN1", rng.Percent(30) ? "SÖZLEŞMELİ" : ""},
                        {"YETKIKODID", rng.Percent(10) ? g.r.authCodes[0] : -1},
                        {"ACIK_HES_LIMIT", Money(limits ? rng.Between(10, 500) * 100000 : 0)},
                        {"ACIK_HES_LIMIT_TIPI", limits ? rng.Between(1, 2) : 0},
                        {"CEK_SENET_LIMIT", Money(limits ? rng.Between(10, 200) * 100000 : 0)},
                        {"CEK_SENET_LIMIT_TIPI", limits ? 1 : 0},
                        {"ISKONTOORANI", Rate(a.customer ? rng.Between(0, 10) * 1000000 : 0)},
                        {"VADEGUN", rng.Pick(std::vector<int>{0, 30, 45, 60, 90})},
                        {"EFATURA", rng.Percent(60) ? 1 : 0}});
    // The audit record is dated 1 to 1500 days before the period start.
    Audit(g, 1002, a.id, g.PeriodStart().AddDays(-rng.Between(1, 1500)));

    // Contacts, the addresses (one of a contact), identity records and the bank list.
    std::vector<int> contacts;
    // Person accounts have no contacts; company accounts have 0 to 2.
    const int people = a.person ? 0 : rng.Between(0, 2);
    for (int k = 0; k < people; ++k) {
      const int id = g.w.NextId("YETKILI");
      g.w.Insert("YETKILI", {{"ID", id},
                             {"BOLUMID", section::kCurrent},
                             {"KARTID", a.id},
                             {"ADI", names::Pick(rng, names::kFirst)},
                             {"SOYADI", names::Pick(rng, names::kLast)},
                             {"UNVANI", k ? "MUHASEBE" : "SATINALMA"},
                             {"TELEFON", "0" + names::Digits(rng, 10)},
                             {"MAIL", "iletisim" + std::to_string(id) + "@ornek.com.tr"},
                             {"VARSAYILAN", k == 0 ? 1 : 0}});
      // Contact ids are kept so that the second address and the identity record can point at the
      // first contact.
      contacts.push_back(id);
    }
    // The second address, when there is one, is the shipping address and is tied to the first
    // contact if one exists.
    const int addresses = rng.Between(1, 2);
    for (int k = 0; k < addresses; ++k) {
      g.w.Insert("ADRES", {{"ID", g.w.NextId("ADRES")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBID", k == 1 && !contacts.empty() ? contacts.front() : -1},
                           {"ADRESKODU", k ? "SEVK" : "FATURA"},
                           {"ADRESTIPI", k},
                           {"ADRES1", names::Pick(rng, names::kStreets) +
                                          " NO:" + std::to_string(rng.Between(1, 250))},
                           {"ILCE", "MERKEZ"},
                           {"SEHIRID", rng.Pick(g.Group(kCity))},
                           {"ULKEID", g.Group(kCountry).front()},
                           {"BOLGEKODUID", rng.Pick(g.Group(kRegion))},
                           {"TELEFON1", "0" + names::Digits(rng, 10)},
                           {"VARSAYILAN", k == 0 ? 1 : 0}});
    }
    // A person's identity record hangs on the account itself (SUBID -1). A company's hangs on its
    // first contact, so a company with no contacts gets no identity record.
    if (a.person || !contacts.empty()) {
      g.w.Insert("NUFUS", {{"ID", g.w.NextId("NUFUS")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBID", a.person ? -1 : contacts.front()},
                           {"TCKIMLIKNO", names::Digits(rng, 11)},
                           {"BABAADI", names::Pick(rng, names::kFirst)},
                           {"ANAADI", names::Pick(rng, names::kFirst)},
                           {"DOGUMYERI", names::Pick(rng, names::kCities)},
                           {"DOGUMTARIHI", db::Date{rng.Between(1950, 2000), rng.Between(1, 12),
                                                    rng.Between(1, 28)}},
                           {"CINSIYET", rng.Between(0, 1)},
                           {"MEDENIHALI", rng.Between(0, 1)}});
    }
    // The bank line uses the account's own currency.
    if (rng.Percent(30)) {
      g.w.Insert("CARI_BANKA", {{"ID", g.w.NextId("CARI_BANKA")},
                                {"CARIID", a.id},
                                {"BANKAID", rng.Pick(g.Group(kBank))},
                                {"SUBEADI", names::Pick(rng, names::kCities)},
                                {"SUBEKODU", names::Digits(rng, 4)},
                                {"HESAPNO", names::Digits(rng, 10)},
                                {"IBAN", "TR" + names::Digits(rng, 24)},
                                {"DOVIZID", a.currency},
                                {"VARSAYILAN", 1}});
    }
    if (rng.Percent(3)) {
      g.w.Insert("MEDIA", {{"ID", g.w.NextId("MEDIA")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBTIP", 0},
                           {"SIRANO", 1},
                           {"ADI", "VERGİ LEVHASI"},
                           {"DOSYAADI", a.code + ".pdf"},
                           {"ICERIK", db::Bytes{"%PDF-1.4 " + a.code}}});
    }
    // The account is stored only after all its rows are written, so its place in g.r.accounts
    // follows i.
    g.r.accounts.push_back(a);
  }
}

}  // namespace devir::demo
