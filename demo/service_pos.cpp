// Technical-service, maintenance-contract, point-of-sale and cash-register cards of a demo
// company, and the service and till records of its year.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"
#include "shell/suite_cipher.h"

namespace devir::demo {

// Writes the point-of-sale and technical-service cards in an order their references need. POS
// settings come before the card definitions and tills that use them, and fault cards come before
// the agreements and requests that pick from g.r.faults. The function needs at least three depots
// and branches, at least two users for the follow-up forms, and a non-empty g.r.services.
void WriteServiceAndPosCards(Gen& g) {
  Rng rng = g.Rng(14);
  const auto& b = g.r.branches;
  // The first current account is the retail customer that every till posts to.
  const CurrentAccount& retail = g.r.accounts.front();

  // POS settings: MSG keys "4" to "45" are the quick keys, stock cards or -1.
  for (int i = 1; i <= 2; ++i) {
    std::string msg;
    for (int key = 4; key <= 45; ++key) {
      // Every key divisible by 3 (6, 9 … 45) is left empty as -1. The others each hold a random
      // stock id, giving lines such as "4=<id>\r\n".
      const int card = key % 3 == 0 ? -1 : rng.Pick(g.r.stock).id;
      msg += std::to_string(key) + "=" + std::to_string(card) + "\r\n";
    }
    // Only these last two settings end without a trailing CRLF.
    msg += "BIRIM=ADET\r\nYAZICI=COM1";
    const int id = g.w.NextId("POSAYAR");
    g.w.Insert("POSAYAR", {{"ID", id},
                           {"KOD", DocNumber("PA", i)},
                           {"ADI", i == 1 ? "MAĞAZA AYARLARI" : "KAFE AYARLARI"},
                           {"MSG", msg},
                           {"FISBASLIK", "DEMO TİCARET\r\nHOŞ GELDİNİZ"},
                           {"FISSONU", "YİNE BEKLERİZ"},
                           {"DURUM", 1}});
    g.r.posSettings.push_back(id);
  }
  const BankAccount* posBank = nullptr;
  for (const BankAccount& a : g.r.bankAccounts) {
    // Only the first bank account flagged for POS is used.
    if (a.pos && !posBank) posBank = &a;
  }
  for (int i = 1; i <= 4; ++i) {
    // Numbers 1 and 3 become bank credit cards when a POS bank account exists. Numbers 2 and 4, or
    // all four when none exists, become meal vouchers held on a random current account (HESTIP 0).
    const bool bank = i % 2 == 1 && posBank;
    g.w.Insert("POSKREDI", {{"ID", g.w.NextId("POSKREDI")},
                            {"NUMARA", i},
                            {"ADI", bank ? "KREDİ KARTI " + std::to_string(i) : "YEMEK ÇEKİ"},
                            {"AYARID", g.r.posSettings[static_cast<size_t>(i % 2)]},
                            {"HESTIP", bank ? 1 : 0},
                            {"HESID", bank ? posBank->id : rng.Pick(g.r.accounts).id},
                            {"TAKSITSAYISI", i == 3 ? 3 : 1},
                            {"KOMISYONORANI", Rate(bank ? 1750000 : 500000)},
                            {"DURUM", 1}});
  }
  for (int i = 1; i <= 3; ++i) {
    const int id = g.w.NextId("POSKASA");
    const std::string root = "C:\\POS\\KASA" + std::to_string(i) + "\\";
    g.w.Insert("POSKASA", {{"ID", id},
                           {"KASANO", i},
                           {"ADI", "POS KASA " + std::to_string(i)},
                           {"DATAPATH", root + "DATA"},
                           {"MSGPATH", root + "MSG"},
                           {"HARPATH", root + "HAR"},
                           {"DEPOID", g.r.depots[static_cast<size_t>(i - 1)].id},
                           {"CARIID", retail.id},
                           {"AYARID", g.r.posSettings[0]},
                           {"SUBEID", b[static_cast<size_t>(i - 1)]},
                           {"YETKIKODID", -1},
                           {"DURUM", 1}});
    // Audit stamps each till card 60 days before the period start, so it predates the year's
    // documents.
    Audit(g, 1036, id, g.PeriodStart().AddDays(-60));
    g.r.tills.push_back(id);
  }
  for (int i = 1; i <= 5; ++i) {
    const int id = g.w.NextId("POSKASIYER");
    g.w.Insert("POSKASIYER", {{"ID", id},
                              {"KOD", DocNumber("KS", i)},
                              {"ADI", names::Person(rng)},
                              {"SIFRE", EncodeStoredPassword(std::to_string(1000 + i))},
                              {"YETKISEVIYESI", i == 1 ? 9 : 1},
                              {"CARIID", -1},
                              {"YETKIKODID", -1},
                              {"DURUM", i == 5 ? 0 : 1}});
    Audit(g, 1037, id, g.PeriodStart().AddDays(-60));
    g.r.cashiers.push_back(id);
  }
  for (int i = 1; i <= 3; ++i) {
    const int id = g.w.NextId("YAZARKASA");
    g.w.Insert("YAZARKASA", {{"ID", id},
                             {"KASANO", "YK" + std::to_string(i)},
                             {"ADI", "YAZARKASA " + std::to_string(i)},
                             {"MARKA", "HUGIN"},
                             {"MODEL", "FP-" + std::to_string(300 + i)},
                             {"SICILNO", "FT" + names::Digits(rng, 8)},
                             {"BAGLANTI", "COM" + std::to_string(i)},
                             {"SUBEID", b[static_cast<size_t>(i - 1)]},
                             {"YETKIKODID", -1},
                             {"DURUM", 1}});
    Audit(g, 1039, id, g.PeriodStart().AddDays(-60));
  }

  // Hand-terminal rights of the first two users.
  for (size_t u = 0; u < 2 && u < g.r.users.size(); ++u) {
    for (const char* module : {"SAYIM", "SEVKIYAT"}) {
      g.w.Insert("YETKI", {{"ID", g.w.NextId("YETKI")},
                           {"USERID", g.r.users[u]},
                           {"MODUL", module},
                           {"GORME", 1},
                           {"EKLEME", u == 0 ? 1 : 0}});
    }
  }

  // Fault cards with the parts and labour a repair takes; the last one needs a stock card that
  // is no longer in use.
  const StockCard* unused = nullptr;
  for (const StockCard& c : g.r.stock) {
    // The first inactive stock card, or null when every card is active.
    if (!c.active && !unused) unused = &c;
  }
  int n = 0;
  for (const char* fault : names::kFaults) {
    const int id = g.w.NextId("TEKSER_ARIZA_TANIM");
    // The pre-increment makes n both the fault number used in KOD and the test for the final name.
    const bool last = ++n == static_cast<int>(names::kFaults.size());
    g.w.Insert("TEKSER_ARIZA_TANIM", {{"ID", id},
                                      {"KOD", DocNumber("AR", n)},
                                      {"ADI", fault},
                                      {"SURE", Quantity(rng.Between(1, 8) * 500)},
                                      {"DURUM", 1},
                                      {"YETKIKODID", -1},
                                      {"ACIKLAMA", std::string(fault) + " ONARIMI"}});
    Audit(g, 1043, id, g.PeriodStart().AddDays(-90));
    // Only the last fault uses the inactive card, and it falls back to a random stock card when
    // none is inactive.
    const StockCard& part = last && unused ? *unused : rng.Pick(g.r.stock);
    const StockCard& labour = g.r.services.front();
    int line = 0;
    // Each fault gets two lines of one unit each: the part as SIRANO 1 and the first service
    // card's labour as SIRANO 2.
    for (const StockCard* c : {&part, &labour}) {
      g.w.Insert("TEKSER_ARIZA_HAREKET", {{"ID", g.w.NextId("TEKSER_ARIZA_HAREKET")},
                                          {"OWNERID", id},
                                          {"SIRANO", ++line},
                                          {"KARTTIPI", std::string(1, c->kind)},
                                          {"KARTID", c->id},
                                          {"BIRIMID", c->unit},
                                          {"FIYATADIID", g.Group(kPriceName)[0]},
                                          {"MIKTAR", Quantity(1000)}});
    }
    g.r.faults.push_back(id);
  }
  const int serials = g.Count(20);
  for (int i = 1; i <= serials; ++i) {
    const int id = g.w.NextId("TEKNIK_SERVIS_SERI");
    // The sale day lies up to 300 days either side of g.Day(0). Production is set 120 days earlier
    // and the warranty runs 730 days from the sale.
    const db::Date sold = g.Day(rng.Between(-300, 300));
    g.w.Insert("TEKNIK_SERVIS_SERI", {{"ID", id},
                                      {"SERINO", "TS" + names::Digits(rng, 9)},
                                      {"STOKID", rng.Pick(g.r.stock).id},
                                      {"URETIMTARIHI", sold.AddDays(-120)},
                                      {"SATISTARIHI", sold},
                                      {"GARANTIBASTARIH", sold},
                                      {"GARANTIBITTARIH", sold.AddDays(730)},
                                      {"DURUM", 1},
                                      {"YETKIKODID", -1}});
    Audit(g, 1042, id, sold);
    g.r.serviceSerials.push_back(id);
  }

  // Maintenance agreements: some ended before the new period, one without a current account.
  std::vector<int> forms;
  const int agreements = g.Count(6);
  for (int i = 1; i <= agreements; ++i) {
    const int id = g.w.NextId("CRM_BAKIM_FIS");
    const db::Date start = g.Day(rng.Between(-200, 200));
    // Every third agreement runs 180 days and the rest run 365 days.
    const db::Date end = start.AddDays(i % 3 == 0 ? 180 : 365);
    // Agreement 2 has no current account, and its service form below inherits the -1.
    const int account = i == 2 ? -1 : rng.Pick(g.r.accounts).id;
    g.w.Insert("CRM_BAKIM_FIS", {{"ID", id},
                                 {"FISNO", DocNumber("BA", i)},
                                 {"FISTARIH", start},
                                 {"CARIID", account},
                                 {"SOZLESME_BASTARIH", start},
                                 {"SOZLESME_BITTARIH", end},
                                 {"PERIYOTGUN", 90},
                                 {"TUTAR", Money(rng.Between(50, 500) * 10000)},
                                 {"OZELGRUP1", -1},
                                 {"DURUM", 1},
                                 {"ACIKLAMA", "YILLIK BAKIM SÖZLEŞMESİ"}});
    Audit(g, 1051, id, start);
    std::vector<int> visits, covered;
    // Four visits fall 0, 90, 180 and 270 days after the start, matching PERIYOTGUN. A visit is
    // marked done only when its day falls before the transfer date.
    for (int k = 0; k < 4; ++k) {
      const int visit = g.w.NextId("CRM_BAKIM_SERVIS");
      g.w.Insert("CRM_BAKIM_SERVIS", {{"ID", visit},
                                      {"FISID", id},
                                      {"SIRANO", k + 1},
                                      {"TARIH", start.AddDays(90 * k)},
                                      {"YAPILDI", start.AddDays(90 * k) < g.TransferDate() ? 1 : 0},
                                      {"ACIKLAMA", std::to_string(k + 1) + ". BAKIM"}});
      visits.push_back(visit);
    }
    // The first service (UCRETLI 0) is covered by the agreement, and the second is paid.
    for (int k = 0; k < 2; ++k) {
      const int service = g.w.NextId("CRM_BAKIM_HIZMET");
      g.w.Insert("CRM_BAKIM_HIZMET", {{"ID", service},
                                      {"FISID", id},
                                      {"ARIZAID", rng.Pick(g.r.faults)},
                                      {"UCRETLI", k},
                                      {"ACIKLAMA", k ? "ÜCRETLİ ONARIM" : "KAPSAMDA"}});
      covered.push_back(service);
    }
    const int form = g.w.NextId("CRM_SERVIS_FIS");
    g.w.Insert("CRM_SERVIS_FIS", {{"ID", form},
                                  {"FISNO", DocNumber("GT", form)},
                                  {"FISTARIH", start.AddDays(10)},
                                  {"CRMBAKIMID", id},
                                  {"CRMSERVISID", visits.front()},
                                  {"CARIID", account},
                                  {"CARIADI", ""},
                                  {"PERSONEL_ID", g.r.adminUser},
                                  {"KONU", "BAKIM ZİYARETİ"},
                                  {"DURUM", 1},
                                  {"OZELGRUP1", -1}});
    g.w.Insert("CRM_SERVIS_ISTEK", {{"ID", g.w.NextId("CRM_SERVIS_ISTEK")},
                                    {"FISID", form},
                                    {"ARIZAID", rng.Pick(g.r.faults)},
                                    {"HIZMETID", covered.front()},
                                    {"TARIH", start.AddDays(10)},
                                    {"DURUM", 0},
                                    {"OZELGRUP1", -1}});
    forms.push_back(form);
  }
  // Follow-up forms outside any agreement, before and after the transfer date.
  for (int k = 0; k < 2; ++k) {
    const CurrentAccount& a = rng.Pick(g.r.accounts);
    const int form = g.w.NextId("CRM_SERVIS_FIS");
    g.w.Insert("CRM_SERVIS_FIS", {{"ID", form},
                                  {"FISNO", DocNumber("GT", form)},
                                  {"FISTARIH", k ? g.TransferDate().AddDays(5) : g.Day(100)},
                                  {"CRMBAKIMID", -1},
                                  {"CRMSERVISID", -1},
                                  {"CARIID", a.id},
                                  {"CARIADI", a.name},
                                  {"PERSONEL_ID", g.r.users[1]},
                                  {"KONU", "TELEFON GÖRÜŞMESİ"},
                                  {"DURUM", 0}});
    g.w.Insert("CRM_SERVIS_ISTEK", {{"ID", g.w.NextId("CRM_SERVIS_ISTEK")},
                                    {"FISID", form},
                                    {"ARIZAID", rng.Pick(g.r.faults)},
                                    {"HIZMETID", -1},
                                    {"TARIH", k ? g.TransferDate().AddDays(5) : g.Day(100)}});
  }
}

// Writes technical-service documents with their parts, faults and labour, then till days with the
// opening and closing cashier movements. It needs g.r.faults, g.r.tills and g.r.cashiers from
// WriteServiceAndPosCards, and at least three branches.
void WriteServiceRecords(Gen& g) {
  Rng rng = g.Rng(15);
  const db::Date d = g.TransferDate();
  const int n = g.Count(15);
  for (int i = 1; i <= n; ++i) {
    const CurrentAccount& a = rng.Pick(g.r.accounts);
    // Received at various times, the last ones weeks before the transfer date.
    const int age = i % 5 == 0 ? 300 : i % 5 == 1 ? 50 : rng.Between(20, 200);
    const db::Date received = d.AddDays(-age);
    const int id = g.w.NextId("TEKNIK_SERVIS_FIS");
    g.w.Insert("TEKNIK_SERVIS_FIS", {{"ID", id},
                                     {"FISNO", DocNumber("TS", id)},
                                     {"FISTARIH", received},
                                     {"CARIID", a.id},
                                     {"CARIADI", a.name},
                                     {"TESLIMALAN", "SERVİS"},
                                     {"SUBEID", g.r.branches.front()}});
    const int parts = rng.Between(1, 2);
    for (int k = 0; k < parts; ++k) {
      // 0 waiting, 1 at warranty, 2 back from it, 3 repaired, 4 delivered, 5 cancelled; the
      // oldest documents still wait.
      const int state = age == 300 && k == 0 ? 0 : (i + k) % 6;
      const bool delivered = state == 4;
      const StockCard& c = rng.Pick(g.r.stock);
      const int part = g.w.NextId("TEKSER_FIS_PARCA");
      g.w.Insert("TEKSER_FIS_PARCA",
                 {{"ID", part},
                  {"FISID", id},
                  {"STOKID", c.id},
                  {"SERIID", -1},
                  {"SERINO", "SR" + names::Digits(rng, 8)},
                  {"IPTAL", state == 5 ? 1 : 0},
                  {"GARANTIDE", state == 1 || state == 2 ? 1 : 0},
                  {"GRN_GON_TARIH",
                   state == 1 || state == 2 ? db::Value(received.AddDays(2)) : db::Value()},
                  {"GARANTIDEN_GELDI", state == 2 ? 1 : 0},
                  {"GRN_AL_TARIH", state == 2 ? db::Value(received.AddDays(20)) : db::Value()},
                  {"TAMIR_BITTI", state >= 3 && state <= 4 ? 1 : 0},
                  {"TAMIR_TARIH", state >= 3 ? db::Value(received.AddDays(7)) : db::Value()},
                  {"TESLIM_EDILDI", delivered ? 1 : 0},
                  {"TESLIM_TARIH", delivered ? db::Value(received.AddDays(9)) : db::Value()},
                  {"FATURAID", delivered && !g.r.invoices.empty() ? rng.Pick(g.r.invoices) : -1},
                  {"PERSONELID", g.r.personnel.empty() ? -1 : rng.Pick(g.r.personnel)}});
      g.w.Insert("TEKSER_FIS_PARCA_ARIZA", {{"ID", g.w.NextId("TEKSER_FIS_PARCA_ARIZA")},
                                            {"PARCAID", part},
                                            {"ARIZAID", rng.Pick(g.r.faults)},
                                            {"ACIKLAMA", "MÜŞTERİ BEYANI"}});
      // For states 3 to 5 the part gets one unit of labour from the first service card, priced at
      // its selling price and dated on the repair day.
      if (state >= 3) {
        const StockCard& labour = g.r.services.front();
        g.w.Insert("TEKNIK_SERVIS_HAREKET",
                   {{"ID", g.w.NextId("TEKNIK_SERVIS_HAREKET")},
                    {"PARCAID", part},
                    {"TARIH", received.AddDays(7)},
                    {"KARTTIPI", "H"},
                    {"KARTID", labour.id},
                    {"MIKTAR", Quantity(1000)},
                    {"FIYAT", Money(labour.sellCents)},
                    {"TUTAR", Money(labour.sellCents)},
                    {"PERSONELID", g.r.personnel.empty() ? -1 : g.r.personnel.front()},
                    {"ACIKLAMA", "İŞÇİLİK"}});
      }
    }
  }
  // Till days carried into the books and cashier movements, into January.
  const int days = g.Count(30);
  for (int i = 0; i < days; ++i) {
    // Offsets reach up to 20 days past the year's length, so some till days fall in the next
    // January.
    const db::Date date = g.Day(rng.Between(0, g.DaysInYear() + 20));
    // Days rotate over the first three tills. Each day uses the cashier and branch at the same
    // index.
    const size_t till = static_cast<size_t>(i % 3);
    // The amount is a multiple of 100 from 100000 to 5000000.
    const int64_t amount = rng.Between(1000, 50000) * 100;
    g.w.Insert("POSAKTAR", {{"ID", g.w.NextId("POSAKTAR")},
                            {"TARIH", date},
                            {"POSKASAID", g.r.tills[till]},
                            {"KASIYERID", g.r.cashiers[till]},
                            {"FATURAID", -1},
                            {"STKFISID", -1},
                            {"CARIFISID", -1},
                            {"TUTAR", Money(amount)},
                            {"DURUM", 1},
                            {"SUBEID", g.r.branches[till]}});
    // ISLEMTIPI 0 is the 09:00 opening with a fixed float of 50000. ISLEMTIPI 1 is the 21:00 day
    // end carrying the day's amount.
    for (int k = 0; k < 2; ++k) {
      g.w.Insert("POSKASIYER_HAR", {{"ID", g.w.NextId("POSKASIYER_HAR")},
                                    {"TARIH", date},
                                    {"SAAT", db::Time::Of(k ? 21 : 9, 0, 0)},
                                    {"POSKASAID", g.r.tills[till]},
                                    {"KASIYERID", g.r.cashiers[till]},
                                    {"ISLEMTIPI", k},
                                    {"TUTAR", Money(k ? amount : 50000)},
                                    {"DOVIZID", g.r.tl.id},
                                    {"ACIKLAMA", k ? "GÜN SONU" : "AÇILIŞ"},
                                    {"SUBEID", g.r.branches[till]}});
    }
  }
}

}  // namespace devir::demo
