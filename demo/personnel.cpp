// Payroll cards of a demo company: employers, partners and managers, the workplaces they run,
// personnel with their family members, addresses and identity records (those who joined during
// the year with a previous workplace's tax base), and the extra payment and deduction
// definitions.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

// Writes one identity row for a card of a section. sub is -1 for the card itself, or the ID of a
// family member. The birth day stays within 1 to 28 so it exists in every month. Braced-list
// elements are evaluated left to right, so the rng draws happen in field order, and reordering
// fields changes every value drawn after them.
void Identity(Gen& g, Rng& rng, int section, int card, int sub, int birthYear) {
  g.w.Insert("NUFUS", {{"ID", g.w.NextId("NUFUS")},
                       {"BOLUMID", section},
                       {"KARTID", card},
                       {"SUBID", sub},
                       {"TCKIMLIKNO", names::Digits(rng, 11)},
                       {"SERINO", "A" + names::Digits(rng, 8)},
                       {"BABAADI", names::Pick(rng, names::kFirst)},
                       {"ANAADI", names::Pick(rng, names::kFirst)},
                       {"DOGUMYERI", names::Pick(rng, names::kCities)},
                       {"DOGUMTARIHI", db::Date{birthYear, rng.Between(1, 12), rng.Between(1, 28)}},
                       {"CINSIYET", rng.Between(0, 1)},
                       {"IL", names::Pick(rng, names::kCities)},
                       {"ILCE", "MERKEZ"}});
}

// A family member's address (sub >= 0) is coded "YAKIN" and is not the default. The card's own
// address is "EV" and is the default. The country is always the first of the country group.
void Address(Gen& g, Rng& rng, int section, int card, int sub) {
  g.w.Insert("ADRES", {{"ID", g.w.NextId("ADRES")},
                       {"BOLUMID", section},
                       {"KARTID", card},
                       {"SUBID", sub},
                       {"ADRESKODU", sub >= 0 ? "YAKIN" : "EV"},
                       {"ADRES1", names::Pick(rng, names::kStreets) +
                                      " NO:" + std::to_string(rng.Between(1, 90))},
                       {"SEHIRID", rng.Pick(g.Group(kCity))},
                       {"ULKEID", g.Group(kCountry).front()},
                       {"GSM", "05" + names::Digits(rng, 9)},
                       {"VARSAYILAN", sub >= 0 ? 0 : 1}});
}

}  // namespace

// Managers come first because the workplaces point at them: employer m[0], partner m[1], manager
// m[2], and proxy m[3] when there is a fourth. The 3 added to the count keeps indices 0 to 2
// present. Every draw below comes from the one rng in order, so adding a draw anywhere shifts all
// later values.
void WritePersonnelCards(Gen& g) {
  Rng rng = g.Rng(11);
  const int managers = 3 + g.Count(2);
  for (int i = 1; i <= managers; ++i) {
    const int id = g.w.NextId("PERS_YONETICI");
    g.w.Insert("PERS_YONETICI", {{"ID", id},
                                 {"KOD", DocNumber("YN", i)},
                                 {"ADI", names::Pick(rng, names::kFirst)},
                                 {"SOYADI", names::Pick(rng, names::kLast)},
                                 {"UNVANI", i == 1 ? "İŞVEREN" : "ŞİRKET YETKİLİSİ"},
                                 {"TIP", (i - 1) % 4},
                                 {"UYRUKID", g.Group(kNationality)[0]},
                                 {"TCKIMLIKNO", names::Digits(rng, 11)},
                                 {"DURUM", 1},
                                 {"YETKIKODID", -1}});
    // The audit entry (table 1028) is dated 700 days before the period start.
    Audit(g, 1028, id, g.PeriodStart().AddDays(-700));
    Address(g, rng, section::kManagers, id, -1);
    Identity(g, rng, section::kManagers, id, -1, rng.Between(1955, 1985));
    g.r.managers.push_back(id);
  }
  const auto& m = g.r.managers;
  const int workplaces = g.Count(2);
  for (int i = 1; i <= workplaces; ++i) {
    const int id = g.w.NextId("PERS_ISYERI");
    g.w.Insert("PERS_ISYERI",
               {{"ID", id},
                {"KOD", DocNumber("IS", i)},
                {"ADI", i == 1 ? "MERKEZ İŞYERİ" : "ŞUBE İŞYERİ " + std::to_string(i)},
                {"SGKSICILNO", names::Digits(rng, 26)},
                {"SGKSUBE", names::Pick(rng, names::kCities)},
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
    // Workplaces get audit table 1029 with the same backdated entry.
    Audit(g, 1029, id, g.PeriodStart().AddDays(-700));
    Address(g, rng, section::kWorkplaces, id, -1);
    g.r.workplaces.push_back(id);
  }
  const int people = g.Count(30);
  for (int i = 1; i <= people; ++i) {
    const int id = g.w.NextId("PERSONEL");
    // Every tenth has left during the year; most started in earlier years.
    const bool left = i % 10 == 0;
    // Every seventh person joined this year, on one of days 30 to 200. Everyone else joined on the
    // first of a month one to eight years before the closing year.
    const db::Date start = i % 7 == 0 ? g.Day(rng.Between(30, 200))
                                      : db::Date{g.year - rng.Between(1, 8), rng.Between(1, 12), 1};
    // Those who stay get an all-zero end date, and CIKISTARIH is then written as null.
    const db::Date end = left ? g.Day(rng.Between(120, 250)) : db::Date{0, 0, 0};
    // About 30% get a current account for advances. Pick draws only when Percent succeeds, so the
    // number of draws varies from person to person.
    const CurrentAccount* advances = rng.Percent(30) ? &rng.Pick(g.r.accounts) : nullptr;
    const int workplace = rng.Pick(g.r.workplaces);
    // The wage is in cents: a draw of 5000 and 42 gives 5,000,042 cents.
    const int64_t wage = rng.Between(2600, 9000) * 1000 + rng.Between(0, 99);
    // Those who joined this year bring the income-tax base of their months at a previous
    // workplace.
    const int64_t previousBase = start.year == g.year ? wage * (start.month - 1) * 85 / 100 : 0;
    g.w.Insert("PERSONEL", {{"ID", id},
                            {"KOD", DocNumber("P", i)},
                            {"ADI", names::Pick(rng, names::kFirst)},
                            {"SOYADI", names::Pick(rng, names::kLast)},
                            {"TCKIMLIKNO", names::Digits(rng, 11)},
                            {"SGKNO", names::Digits(rng, 13)},
                            {"ISYERIID", workplace},
                            {"CARIID", advances ? advances->id : -1},
                            {"GOREVID", rng.Pick(g.Group(kDuty))},
                            {"DEPARTMANID", rng.Pick(g.Group(kPersonnelDepartment))},
                            {"UYRUKID", g.Group(kNationality)[i % 15 == 0 ? 1 : 0]},
                            {"CIKISSEBEPID", left ? g.Group(kLeaveReason)[0] : -1},
                            {"KANUNNOID", rng.Pick(g.Group(kLawNumber))},
                            {"GIRISTARIH", start},
                            {"CIKISTARIH", left ? db::Value(end) : db::Value()},
                            {"DURUM", left ? 0 : 1},
                            {"UCRETTIPI", 0},
                            {"NETBRUT", 1},
                            {"UCRET", Money(wage)},
                            {"ONCEISYERKMAT", Money(previousBase)},
                            {"IBAN", "TR" + names::Digits(rng, 24)},
                            {"YETKIKODID", -1}});
    // Personnel audit rows (table 1030) carry the starting date.
    Audit(g, 1030, id, start);
    // Holds the first family member's ID, the only member who gets an address and identity below.
    int firstMember = -1;
    // Zero to three members: the first has YAKINLIK 0, is born 1965 to 1995 and may be working;
    // the others have YAKINLIK 1, are born 2005 to 2020, are students and never work.
    const int members = rng.Between(0, 3);
    for (int k = 0; k < members; ++k) {
      const int member = g.w.NextId("PERSONEL_AILE");
      g.w.Insert(
          "PERSONEL_AILE",
          {{"ID", member},
           {"BOLUMID", section::kPersonnel},
           {"KARTID", id},
           {"ADI", names::Pick(rng, names::kFirst)},
           {"SOYADI", names::Pick(rng, names::kLast)},
           {"YAKINLIK", k == 0 ? 0 : 1},
           {"CINSIYET", rng.Between(0, 1)},
           {"DOGUMTARIHI", db::Date{k == 0 ? rng.Between(1965, 1995) : rng.Between(2005, 2020),
                                    rng.Between(1, 12), rng.Between(1, 28)}},
           {"TCKIMLIKNO", names::Digits(rng, 11)},
           {"UYRUKID", g.Group(kNationality)[0]},
           {"CALISIYOR", k == 0 ? rng.Between(0, 1) : 0},
           {"OGRENCI", k > 0 ? 1 : 0}});
      if (k == 0) firstMember = member;
    }
    Address(g, rng, section::kPersonnel, id, -1);
    Identity(g, rng, section::kPersonnel, id, -1, rng.Between(1965, 2002));
    // Members after the first get neither an address nor an identity.
    if (firstMember >= 0) {
      Address(g, rng, section::kPersonnel, id, firstMember);
      Identity(g, rng, section::kPersonnel, id, firstMember, rng.Between(1965, 1995));
    }
    // People 1, 9, 17 and so on get a photo row, whose content is a short text, not an image.
    if (i % 8 == 1) {
      g.w.Insert("MEDIA", {{"ID", g.w.NextId("MEDIA")},
                           {"BOLUMID", section::kPersonnel},
                           {"KARTID", id},
                           {"SUBTIP", 0},
                           {"ADI", "VESİKALIK"},
                           {"DOSYAADI", DocNumber("P", i) + ".jpg"},
                           {"ICERIK", db::Bytes{"JFIF personel"}}});
    }
    g.r.personnel.push_back(id);
    // The employment record keeps wage, dates and previous base for later payroll code. An end
    // date with year 0 means still employed.
    g.r.employment.push_back({id, workplace, wage, start, end, previousBase});
  }
  // A first column of "0" marks an extra payment and "1" a deduction.
  const char* extras[][2] = {{"0", "YEMEK YARDIMI"},  {"0", "YOL YARDIMI"},
                             {"0", "PRİM"},           {"1", "AVANS KESİNTİSİ"},
                             {"1", "SENDİKA AİDATI"}, {"1", "İCRA KESİNTİSİ"}};
  int n = 0;
  for (const auto& e : extras) {
    const bool deduction = e[0][0] == '1';
    // SIRANO runs 1 to 6 across both kinds, and the code shares that number, so the deductions
    // become K000004 to K000006. Payments count toward the social security, tax and stamp bases;
    // deductions toward none. The amount is n * 50,000 cents, e.g. 150,000 for the third.
    g.w.Insert("PERS_EKODEME_KESINTI", {{"ID", g.w.NextId("PERS_EKODEME_KESINTI")},
                                        {"TIP", deduction ? 1 : 0},
                                        {"SIRANO", ++n},
                                        {"KOD", DocNumber(deduction ? "K" : "E", n)},
                                        {"ADI", e[1]},
                                        {"NETBRUT", 1},
                                        {"SGKMATRAHI", deduction ? 0 : 1},
                                        {"VERGIMATRAHI", deduction ? 0 : 1},
                                        {"DAMGAMATRAHI", deduction ? 0 : 1},
                                        {"TUTAR", Money(n * 50000)},
                                        {"DURUM", 1}});
  }
}

}  // namespace devir::demo
