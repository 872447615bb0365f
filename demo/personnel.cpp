// Payroll cards of a demo company: employers, partners and managers, the workplaces they run,
// personnel with their family members, addresses and identity records, and the extra payment
// and deduction definitions.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

void identity(Gen& g, Rng& rng, int section, int card, int sub, int birthYear) {
  g.w.insert("NUFUS", {{"ID", g.w.nextId("NUFUS")},
                       {"BOLUMID", section},
                       {"KARTID", card},
                       {"SUBID", sub},
                       {"TCKIMLIKNO", names::digits(rng, 11)},
                       {"SERINO", "A" + names::digits(rng, 8)},
                       {"BABAADI", names::pick(rng, names::kFirst)},
                       {"ANAADI", names::pick(rng, names::kFirst)},
                       {"DOGUMYERI", names::pick(rng, names::kCities)},
                       {"DOGUMTARIHI", db::Date{birthYear, rng.between(1, 12), rng.between(1, 28)}},
                       {"CINSIYET", rng.between(0, 1)},
                       {"IL", names::pick(rng, names::kCities)},
                       {"ILCE", "MERKEZ"}});
}

void address(Gen& g, Rng& rng, int section, int card, int sub) {
  g.w.insert("ADRES", {{"ID", g.w.nextId("ADRES")},
                       {"BOLUMID", section},
                       {"KARTID", card},
                       {"SUBID", sub},
                       {"ADRESKODU", sub >= 0 ? "YAKIN" : "EV"},
                       {"ADRES1", names::pick(rng, names::kStreets) +
                                      " NO:" + std::to_string(rng.between(1, 90))},
                       {"SEHIRID", rng.pick(g.group(kCity))},
                       {"ULKEID", g.group(kCountry).front()},
                       {"GSM", "05" + names::digits(rng, 9)},
                       {"VARSAYILAN", sub >= 0 ? 0 : 1}});
}

}  // namespace

void writePersonnelCards(Gen& g) {
  Rng rng = g.rng(11);
  const int managers = 3 + g.count(2);
  for (int i = 1; i <= managers; ++i) {
    const int id = g.w.nextId("PERS_YONETICI");
    g.w.insert("PERS_YONETICI", {{"ID", id},
                                 {"KOD", docNumber("YN", i)},
                                 {"ADI", names::pick(rng, names::kFirst)},
                                 {"SOYADI", names::pick(rng, names::kLast)},
                                 {"UNVANI", i == 1 ? "İŞVEREN" : "ŞİRKET YETKİLİSİ"},
                                 {"TIP", (i - 1) % 4},
                                 {"UYRUKID", g.group(kNationality)[0]},
                                 {"TCKIMLIKNO", names::digits(rng, 11)},
                                 {"DURUM", 1},
                                 {"YETKIKODID", -1}});
    audit(g, 1028, id, g.periodStart().addDays(-700));
    address(g, rng, section::kManagers, id, -1);
    identity(g, rng, section::kManagers, id, -1, rng.between(1955, 1985));
    g.r.managers.push_back(id);
  }
  const auto& m = g.r.managers;
  const int workplaces = g.count(2);
  for (int i = 1; i <= workplaces; ++i) {
    const int id = g.w.nextId("PERS_ISYERI");
    g.w.insert("PERS_ISYERI",
               {{"ID", id},
                {"KOD", docNumber("IS", i)},
                {"ADI", i == 1 ? "MERKEZ İŞYERİ" : "ŞUBE İŞYERİ " + std::to_string(i)},
                {"SGKSICILNO", names::digits(rng, 26)},
                {"SGKSUBE", names::pick(rng, names::kCities)},
                {"MESLEKKODU", "4711"},
                {"TEHLIKESINIFI", 1},
                {"ISVERENID", m[0]},
                {"ORTAK1ID", m[1]},
                {"ORTAK2ID", i == 1 ? m[2] : -1},
                {"YONETICI1ID", m[2]},
                {"YONETICI2ID", -1},
                {"DEVIRALANID", -1},
                {"TASORANID", -1},
                {"VEKILID", m.size() > 3 ? m[3] : -1},
                {"IHALEID", -1},
                {"DURUM", 1},
                {"YETKIKODID", -1}});
    audit(g, 1029, id, g.periodStart().addDays(-700));
    address(g, rng, section::kWorkplaces, id, -1);
    g.r.workplaces.push_back(id);
  }
  const int people = g.count(30);
  for (int i = 1; i <= people; ++i) {
    const int id = g.w.nextId("PERSONEL");
    // Every tenth has left during the year; most started in earlier years.
    const bool left = i % 10 == 0;
    const db::Date start = i % 7 == 0 ? g.day(rng.between(30, 200))
                                      : db::Date{g.year - rng.between(1, 8), rng.between(1, 12), 1};
    const db::Date end = left ? g.day(rng.between(120, 250)) : db::Date{0, 0, 0};
    const CurrentAccount* advances = rng.percent(30) ? &rng.pick(g.r.accounts) : nullptr;
    const int workplace = rng.pick(g.r.workplaces);
    const int64_t wage = rng.between(2600, 9000) * 1000 + rng.between(0, 99);
    g.w.insert("PERSONEL", {{"ID", id},
                            {"KOD", docNumber("P", i)},
                            {"ADI", names::pick(rng, names::kFirst)},
                            {"SOYADI", names::pick(rng, names::kLast)},
                            {"TCKIMLIKNO", names::digits(rng, 11)},
                            {"SGKNO", names::digits(rng, 13)},
                            {"ISYERIID", workplace},
                            {"CARIID", advances ? advances->id : -1},
                            {"GOREVID", rng.pick(g.group(kDuty))},
                            {"DEPARTMANID", rng.pick(g.group(kPersonnelDepartment))},
                            {"UYRUKID", g.group(kNationality)[i % 15 == 0 ? 1 : 0]},
                            {"CIKISSEBEPID", left ? g.group(kLeaveReason)[0] : -1},
                            {"KANUNNOID", rng.pick(g.group(kLawNumber))},
                            {"GIRISTARIH", start},
                            {"CIKISTARIH", left ? db::Value(end) : db::Value()},
                            {"DURUM", left ? 0 : 1},
                            {"UCRETTIPI", 0},
                            {"NETBRUT", 1},
                            {"UCRET", money(wage)},
                            {"ONCEISYERKMAT", money(0)},
                            {"IBAN", "TR" + names::digits(rng, 24)},
                            {"YETKIKODID", -1}});
    audit(g, 1030, id, start);
    int firstMember = -1;
    const int members = rng.between(0, 3);
    for (int k = 0; k < members; ++k) {
      const int member = g.w.nextId("PERSONEL_AILE");
      g.w.insert(
          "PERSONEL_AILE",
          {{"ID", member},
           {"BOLUMID", section::kPersonnel},
           {"KARTID", id},
           {"ADI", names::pick(rng, names::kFirst)},
           {"SOYADI", names::pick(rng, names::kLast)},
           {"YAKINLIK", k == 0 ? 0 : 1},
           {"CINSIYET", rng.between(0, 1)},
           {"DOGUMTARIHI", db::Date{k == 0 ? rng.between(1965, 1995) : rng.between(2005, 2020),
                                    rng.between(1, 12), rng.between(1, 28)}},
           {"TCKIMLIKNO", names::digits(rng, 11)},
           {"UYRUKID", g.group(kNationality)[0]},
           {"CALISIYOR", k == 0 ? rng.between(0, 1) : 0},
           {"OGRENCI", k > 0 ? 1 : 0}});
      if (k == 0) firstMember = member;
    }
    address(g, rng, section::kPersonnel, id, -1);
    identity(g, rng, section::kPersonnel, id, -1, rng.between(1965, 2002));
    if (firstMember >= 0) {
      address(g, rng, section::kPersonnel, id, firstMember);
      identity(g, rng, section::kPersonnel, id, firstMember, rng.between(1965, 1995));
    }
    if (i % 8 == 1) {
      g.w.insert("MEDIA", {{"ID", g.w.nextId("MEDIA")},
                           {"BOLUMID", section::kPersonnel},
                           {"KARTID", id},
                           {"SUBTIP", 0},
                           {"ADI", "VESİKALIK"},
                           {"DOSYAADI", docNumber("P", i) + ".jpg"},
                           {"ICERIK", db::Bytes{"JFIF personel"}}});
    }
    g.r.personnel.push_back(id);
    g.r.employment.push_back({id, workplace, wage, start, end});
  }
  const char* extras[][2] = {{"0", "YEMEK YARDIMI"},  {"0", "YOL YARDIMI"},
                             {"0", "PRİM"},           {"1", "AVANS KESİNTİSİ"},
                             {"1", "SENDİKA AİDATI"}, {"1", "İCRA KESİNTİSİ"}};
  int n = 0;
  for (const auto& e : extras) {
    const bool deduction = e[0][0] == '1';
    g.w.insert("PERS_EKODEME_KESINTI", {{"ID", g.w.nextId("PERS_EKODEME_KESINTI")},
                                        {"TIP", deduction ? 1 : 0},
                                        {"SIRANO", ++n},
                                        {"KOD", docNumber(deduction ? "K" : "E", n)},
                                        {"ADI", e[1]},
                                        {"NETBRUT", 1},
                                        {"SGKMATRAHI", deduction ? 0 : 1},
                                        {"VERGIMATRAHI", deduction ? 0 : 1},
                                        {"DAMGAMATRAHI", deduction ? 0 : 1},
                                        {"TUTAR", money(n * 50000)},
                                        {"DURUM", 1}});
  }
}

}  // namespace devir::demo
