// Current accounts (customers and suppliers) of a demo company with their authorised persons,
// addresses, identity records, bank lists and attached documents.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {

void writeCurrentAccounts(Gen& g) {
  Rng rng = g.rng(8);
  const Ledger& l = g.r.ledger;
  const int n = g.count(300);
  for (int i = 1; i <= n; ++i) {
    CurrentAccount a;
    a.id = g.w.nextId("CARI");
    a.customer = i == 1 || rng.percent(70);
    a.code = docNumber(a.customer ? "M" : "T", i);
    a.person = rng.percent(20);
    a.name = a.person ? names::person(rng) : names::company(rng);
    // The first account trades in dollars, so that its balance can differ in sign between
    // the dollar, local and reporting amounts; a few others in foreign currency too.
    const int currencyDraw = rng.between(0, 99);
    a.currency = i == 1 || currencyDraw < 8 ? g.r.usd.id
                 : currencyDraw < 12        ? g.r.eur.id
                                            : g.r.tl.id;
    a.branch = rng.pick(g.r.branches);
    a.active = i <= 2 || rng.percent(96);
    a.salesman = a.customer ? rng.pick(g.r.salesmen) : -1;
    a.plan = rng.percent(40) ? rng.pick(g.r.plans) : -1;
    const size_t bigCustomer = static_cast<size_t>(i - 1);
    const int salesAccount = a.customer && bigCustomer < l.customerLeaves.size()
                                 ? l.customerLeaves[bigCustomer]
                                 : l.customers;
    a.ledgerAccount = a.customer ? salesAccount : l.suppliers;
    const bool limits = a.customer && rng.percent(30);
    g.w.insert("CARI", {{"ID", a.id},
                        {"KOD", a.code},
                        {"ADI", a.name},
                        {"TIP", a.customer ? 0 : 1},
                        {"DURUM", a.active ? 1 : 0},
                        {"SAHIS", a.person ? 1 : 0},
                        {"VERGIDAIRESI", names::pick(rng, names::kCities)},
                        {"VERGINO", a.person ? "" : names::digits(rng, 10)},
                        {"TCKIMLIKNO", a.person ? names::digits(rng, 11) : ""},
                        {"DOVIZID", a.currency},
                        {"ALIS_OT_PLANID", a.customer ? -1 : a.plan},
                        {"SATIS_OT_PLANID", a.customer ? a.plan : -1},
                        {"ALISKURYERIID", -1},
                        {"SATISKURYERIID", a.customer ? rng.pick(g.group(kCourier)) : -1},
                        {"ALIS_GRUPID", a.customer ? -1 : g.group(kPurchaseGroup)[0]},
                        {"SATIS_GRUPID", a.customer ? rng.pick(g.group(kSalesGroup)) : -1},
                        {"MUHHES_ALIS", l.suppliers},
                        {"MUHHES_SATIS", salesAccount},
                        {"PLASIYERID", a.salesman},
                        {"OZELGRUP1", rng.pick(g.group(kCurrentGroup))},
                        {"OZELGRUP2", rng.pick(g.group(kRegion))},
                        {"OZELALAN1", rng.percent(30) ? "SÖZLEŞMELİ" : ""},
                        {"YETKIKODID", rng.percent(10) ? g.r.authCodes[0] : -1},
                        {"ACIK_HES_LIMIT", money(limits ? rng.between(10, 500) * 100000 : 0)},
                        {"ACIK_HES_LIMIT_TIPI", limits ? rng.between(1, 2) : 0},
                        {"CEK_SENET_LIMIT", money(limits ? rng.between(10, 200) * 100000 : 0)},
                        {"CEK_SENET_LIMIT_TIPI", limits ? 1 : 0},
                        {"ISKONTOORANI", rate(a.customer ? rng.between(0, 10) * 1000000 : 0)},
                        {"VADEGUN", rng.pick(std::vector<int>{0, 30, 45, 60, 90})},
                        {"EFATURA", rng.percent(60) ? 1 : 0}});
    audit(g, 1002, a.id, g.periodStart().addDays(-rng.between(1, 1500)));

    // Contacts, the addresses (one of a contact), identity records and the bank list.
    std::vector<int> contacts;
    const int people = a.person ? 0 : rng.between(0, 2);
    for (int k = 0; k < people; ++k) {
      const int id = g.w.nextId("YETKILI");
      g.w.insert("YETKILI", {{"ID", id},
                             {"BOLUMID", section::kCurrent},
                             {"KARTID", a.id},
                             {"ADI", names::pick(rng, names::kFirst)},
                             {"SOYADI", names::pick(rng, names::kLast)},
                             {"UNVANI", k ? "MUHASEBE" : "SATINALMA"},
                             {"TELEFON", "0" + names::digits(rng, 10)},
                             {"MAIL", "iletisim" + std::to_string(id) + "@ornek.com.tr"},
                             {"VARSAYILAN", k == 0 ? 1 : 0}});
      contacts.push_back(id);
    }
    const int addresses = rng.between(1, 2);
    for (int k = 0; k < addresses; ++k) {
      g.w.insert("ADRES", {{"ID", g.w.nextId("ADRES")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBID", k == 1 && !contacts.empty() ? contacts.front() : -1},
                           {"ADRESKODU", k ? "SEVK" : "FATURA"},
                           {"ADRESTIPI", k},
                           {"ADRES1", names::pick(rng, names::kStreets) +
                                          " NO:" + std::to_string(rng.between(1, 250))},
                           {"ILCE", "MERKEZ"},
                           {"SEHIRID", rng.pick(g.group(kCity))},
                           {"ULKEID", g.group(kCountry).front()},
                           {"BOLGEKODUID", rng.pick(g.group(kRegion))},
                           {"TELEFON1", "0" + names::digits(rng, 10)},
                           {"VARSAYILAN", k == 0 ? 1 : 0}});
    }
    if (a.person || !contacts.empty()) {
      g.w.insert("NUFUS", {{"ID", g.w.nextId("NUFUS")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBID", a.person ? -1 : contacts.front()},
                           {"TCKIMLIKNO", names::digits(rng, 11)},
                           {"BABAADI", names::pick(rng, names::kFirst)},
                           {"ANAADI", names::pick(rng, names::kFirst)},
                           {"DOGUMYERI", names::pick(rng, names::kCities)},
                           {"DOGUMTARIHI", db::Date{rng.between(1950, 2000), rng.between(1, 12),
                                                    rng.between(1, 28)}},
                           {"CINSIYET", rng.between(0, 1)},
                           {"MEDENIHALI", rng.between(0, 1)}});
    }
    if (rng.percent(30)) {
      g.w.insert("CARI_BANKA", {{"ID", g.w.nextId("CARI_BANKA")},
                                {"CARIID", a.id},
                                {"BANKAID", rng.pick(g.group(kBank))},
                                {"SUBEADI", names::pick(rng, names::kCities)},
                                {"SUBEKODU", names::digits(rng, 4)},
                                {"HESAPNO", names::digits(rng, 10)},
                                {"IBAN", "TR" + names::digits(rng, 24)},
                                {"DOVIZID", a.currency},
                                {"VARSAYILAN", 1}});
    }
    if (rng.percent(3)) {
      g.w.insert("MEDIA", {{"ID", g.w.nextId("MEDIA")},
                           {"BOLUMID", section::kCurrent},
                           {"KARTID", a.id},
                           {"SUBTIP", 0},
                           {"SIRANO", 1},
                           {"ADI", "VERGİ LEVHASI"},
                           {"DOSYAADI", a.code + ".pdf"},
                           {"ICERIK", db::Bytes{"%PDF-1.4 " + a.code}}});
    }
    g.r.accounts.push_back(a);
  }
}

}  // namespace devir::demo
