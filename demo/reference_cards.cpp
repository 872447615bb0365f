// Reference cards of a demo company: currencies with a year of daily rates, the coded lists,
// branches, authorization codes, depots, users with enciphered passwords and their rights.
#include <algorithm>
#include <cstdio>

#include "demo/demo.h"
#include "demo/generator.h"
#include "demo/names.h"
#include "shell/suite_cipher.h"

namespace devir::demo {

// Rates are millionths of local currency per unit. The local currency, an unknown ID, or a
// currency whose series is not yet written all give 1,000,000 (1:1). The day index is clamped to
// the series, so days before it take the first rate and days after it take the last.
int64_t Gen::RateOn(int currency, const db::Date& d) const {
  const Currency* c = currency == r.usd.id   ? &r.usd
                      : currency == r.eur.id ? &r.eur
                      : currency == r.gbp.id ? &r.gbp
                                             : nullptr;
  if (!c || c->daily.empty()) return 1000000;
  const int i = std::clamp(DayIndex(d), 0, static_cast<int>(c->daily.size()) - 1);
  return c->daily[static_cast<size_t>(i)];
}

// An ID that matches none of the four currencies falls back to the local currency's symbol.
const std::string& Gen::SymbolOf(int currency) const {
  for (const Currency* c : {&r.tl, &r.usd, &r.eur, &r.gbp}) {
    if (c->id == currency) return c->symbol;
  }
  return r.tl.symbol;
}

namespace {

// into is the refs entry the row fills. first of 0 marks the local currency, which gets no rate
// series.
struct CurrencyDef {
  Currency* into;
  const char* symbol;
  const char* name;
  const char* iso;
  int64_t first, last;  // rates at the start and the end of the series, millionths
};

}  // namespace

// Writes the four currencies in a fixed order and gives the three foreign ones a daily series
// covering the year plus January after it. Until this runs, RateOn treats every currency as 1:1.
// All draws come from one rng, so changing the number of days shifts every later noise value.
void WriteCurrenciesAndRates(Gen& g) {
  Rng rng = g.Rng(1);
  const CurrencyDef defs[] = {
      {&g.r.tl, "TL", "TÜRK LİRASI", "TRY", 0, 0},
      {&g.r.usd, "USD", "AMERİKAN DOLARI", "USD", 35360000, 43050000},
      {&g.r.eur, "EUR", "EURO", "EUR", 36720000, 50210000},
      {&g.r.gbp, "GBP", "İNGİLİZ STERLİNİ", "GBP", 44210000, 57480000},
  };
  const int days = g.DaysInYear() + 31;  // the closing year and January after it
  for (const CurrencyDef& d : defs) {
    d.into->id = g.w.NextId("DOVIZ");
    d.into->symbol = d.symbol;
    g.w.Insert("DOVIZ", {{"ID", d.into->id},
                         {"SEMBOL", d.symbol},
                         {"ADI", d.name},
                         {"ALT_BIRIM", d.first ? "CENT" : "KURUŞ"},
                         {"ISO_KODU", d.iso},
                         {"ONDALIK", 2},
                         {"DURUM", 1}});
    if (!d.first) continue;
    for (int i = 0; i < days; ++i) {
      // Straight-line interpolation from first (i = 0) to last (i = days - 1). For USD in a
      // 365-day year (days = 396), day 198 gives 35,360,000 + 7,690,000 * 198 / 395 = 39,214,734.
      const int64_t trend = d.first + (d.last - d.first) * i / (days - 1);
      // The noise is a whole number of thousandths of the trend, between -3 and +3, i.e. at most
      // ±0.3%.
      const int64_t noise = trend / 1000 * rng.Between(-3, 3);
      d.into->daily.push_back(trend + noise);
    }
  }
  // One currency the company no longer uses.
  g.w.Insert("DOVIZ", {{"ID", g.w.NextId("DOVIZ")},
                       {"SEMBOL", "CHF"},
                       {"ADI", "İSVİÇRE FRANGI"},
                       {"ISO_KODU", "CHF"},
                       {"DURUM", 0}});
  const int centralBank = g.Group(kRatePlace).front();
  for (const Currency* c : {&g.r.usd, &g.r.eur, &g.r.gbp}) {
    for (int i = 0; i < days; ++i) {
      const int64_t buy = c->daily[static_cast<size_t>(i)];
      // The buy rate is the day's series value, and the other three are offsets from it: sell
      // +0.2%, effective buy -0.1%, effective sell +0.4%. A buy of 35,360,000 gives 35,430,720,
      // 35,324,640 and 35,501,440.
      g.w.Insert("KURGIRIS", {{"ID", g.w.NextId("KURGIRIS")},
                              {"TARIH", g.Day(i)},
                              {"DOVIZID", c->id},
                              {"KURYERIID", centralBank},
                              {"ALIS", Rate(buy)},
                              {"SATIS", Rate(buy + buy / 500)},
                              {"EFEKTIFALIS", Rate(buy - buy / 1000)},
                              {"EFEKTIFSATIS", Rate(buy + buy / 250)}});
    }
  }
}

// Every kind's entries get IDs appended to g.r.groups[kind] in list order, so index 0 of a kind is
// the first name listed for it.
void WriteGroups(Gen& g) {
  struct Kind {
    GroupKind kind;
    std::vector<std::string> names;
  };
  std::vector<Kind> kinds = {
      {kUnit, {"ADET", "KG", "LT", "METRE", "KOLİ", "PAKET", "KUTU"}},
      {kPriceName, {"PERAKENDE", "TOPTAN", "BAYİ", "ALIŞ"}},
      {kCountry, {"TÜRKİYE", "ALMANYA", "İNGİLTERE"}},
      {kCity, {names::kCities.begin(), names::kCities.end()}},
      {kRegion, {"MARMARA", "EGE", "İÇ ANADOLU", "AKDENİZ", "KARADENİZ"}},
      {kBank, {names::kBanks.begin(), names::kBanks.end()}},
      {kCourier, {"ARAS KARGO", "YURTİÇİ KARGO", "MNG KARGO"}},
      {kShelf, {"A-01", "A-02", "B-01", "B-02", "C-01"}},
      {kProducer, {"ANADOLU ÜRETİM", "EGE SANAYİ", "MARMARA FABRİKA"}},
      {kColour, {names::kColours.begin(), names::kColours.end()}},
      {kSize, {names::kSizes.begin(), names::kSizes.end()}},
      {kDuty, {"MÜDÜR", "MUHASEBECİ", "SATIŞ TEMSİLCİSİ", "DEPO SORUMLUSU", "ŞOFÖR"}},
      {kLeaveReason, {"İSTİFA", "EMEKLİLİK", "DEVAMSIZLIK"}},
      {kNationality, {"T.C.", "ALMAN", "AZERBAYCAN"}},
      {kLawNumber, {"5510", "4447", "6111"}},
      {kRatePlace, {"MERKEZ BANKASI", "SERBEST PİYASA"}},
      {kStockGroup, {"GIDA", "TEMİZLİK", "KIRTASİYE", "HIRDAVAT", "GİYİM", "MOBİLYA"}},
      {kCurrentGroup, {"BAYİ", "MÜŞTERİ", "TEDARİKÇİ", "KAMU"}},
      {kAssetDepartment, {"İDARE", "ÜRETİM", "SATIŞ"}},
      {kPersonnelDepartment, {"MUHASEBE", "SATIŞ", "DEPO", "YÖNETİM"}},
      {kPurchaseGroup, {"YURTİÇİ ALIŞ", "İTHALAT"}},
      {kSalesGroup, {"YURTİÇİ SATIŞ", "İHRACAT"}},
      {kDocumentGroup, {"NORMAL", "ACİL"}},
      {kGeneralGroup, {"GENEL-1", "GENEL-2"}},
      {kPartGroup, {"GARANTİLİ", "ÜCRETLİ"}},
  };
  for (const Kind& k : kinds) {
    int n = 0;
    for (const std::string& name : k.names) {
      const int id = g.w.NextId("GRUP");
      char code[16];
      // The code is the kind number in two digits followed by the running number in three: the
      // second entry of kind 3 gets "03002".
      std::snprintf(code, sizeof code, "%02d%03d", static_cast<int>(k.kind), ++n);
      g.w.Insert("GRUP", {{"ID", id},
                          {"TIP", static_cast<int>(k.kind)},
                          {"KOD", std::string(code)},
                          {"ADI", name},
                          {"SIRANO", n},
                          {"DURUM", 1}});
      g.r.groups[k.kind].push_back(id);
    }
  }
  // An entry without a code: no natural key, so every first run carries it anew.
  g.w.Insert("GRUP", {{"ID", g.w.NextId("GRUP")},
                      {"TIP", static_cast<int>(kGeneralGroup)},
                      {"KOD", ""},
                      {"ADI", "KODSUZ GRUP"},
                      {"DURUM", 1}});
}

// Branches come first, since the depots below address them by position (0 to 2) in g.r.branches.
// The depots also take the first authorization code. Every depot, the inactive one included, is
// written with a keeper and an address.
void WriteBranchesDepotsAndCodes(Gen& g) {
  Rng rng = g.Rng(2);
  const char* branches[][2] = {
      {"MRK", "MERKEZ"}, {"ANK", "ANKARA ŞUBESİ"}, {"IZM", "İZMİR ŞUBESİ"}};
  for (const auto& b : branches) {
    const int id = g.w.NextId("SUBE");
    g.w.Insert("SUBE", {{"ID", id},
                        {"KOD", b[0]},
                        {"ADI", b[1]},
                        {"ADRES1", names::Pick(rng, names::kStreets) +
                                       " NO:" + std::to_string(rng.Between(1, 120))},
                        {"SEHIR", g.r.branches.empty() ? "İSTANBUL" : b[1]},
                        {"TELEFON1", "0212" + names::Digits(rng, 7)},
                        {"VERGIDAIRESI", "BÜYÜK MÜKELLEFLER"},
                        {"VERGINO", names::Digits(rng, 10)},
                        {"DURUM", 1}});
    g.r.branches.push_back(id);
  }
  for (const char* name : {"GENEL", "YÖNETİM", "MUHASEBE"}) {
    const int id = g.w.NextId("YETKIKODU");
    g.w.Insert("YETKIKODU", {{"ID", id}, {"KOD", name}, {"ADI", std::string(name) + " YETKİSİ"}});
    g.r.authCodes.push_back(id);
  }
  struct DepotDef {
    const char* code;
    const char* name;
    int branch;
    int state;
  };
  const DepotDef depots[] = {{"D01", "MERKEZ DEPO", 0, 1},
                             {"D02", "ANKARA DEPO", 1, 1},
                             {"D03", "İZMİR DEPO", 2, 1},
                             {"D04", "İADE DEPOSU", 0, 1},
                             {"D05", "ESKİ SEVKİYAT DEPOSU", 0, 0}};
  const auto& shelves = g.Group(kShelf);
  for (const DepotDef& d : depots) {
    const int id = g.w.NextId("DEPO");
    // The depot's branch is looked up by position, so the order of the branches above must match
    // the DepotDef indices.
    const int branch = g.r.branches[static_cast<size_t>(d.branch)];
    g.w.Insert("DEPO", {{"ID", id},
                        {"KOD", d.code},
                        {"ADI", d.name},
                        {"DURUM", d.state},
                        {"OZELGRUP1", rng.Pick(shelves)},
                        {"OZELGRUP2", -1},
                        {"OZELALAN1", "DEPO " + std::to_string(id)},
                        {"SUBEID", branch},
                        {"YETKIKODID", g.r.authCodes[0]}});
    // Only active depots enter g.r.depots. The inactive D05 exists in the tables but is never
    // offered to later documents or user rights.
    if (d.state == 1) g.r.depots.push_back({id, branch});
    // The depot's keeper and address (section 11500).
    const int keeper = g.w.NextId("YETKILI");
    g.w.Insert("YETKILI", {{"ID", keeper},
                           {"BOLUMID", section::kDepot},
                           {"KARTID", id},
                           {"ADI", names::Pick(rng, names::kFirst)},
                           {"SOYADI", names::Pick(rng, names::kLast)},
                           {"GOREVI", "DEPO SORUMLUSU"},
                           {"GSM", "05" + names::Digits(rng, 9)},
                           {"VARSAYILAN", 1}});
    g.w.Insert("ADRES", {{"ID", g.w.NextId("ADRES")},
                         {"BOLUMID", section::kDepot},
                         {"KARTID", id},
                         {"SUBID", keeper},
                         {"ADRESKODU", "DEPO"},
                         {"ADRES1", names::Pick(rng, names::kStreets)},
                         {"SEHIRID", rng.Pick(g.Group(kCity))},
                         {"ULKEID", g.Group(kCountry).front()},
                         {"BOLGEKODUID", rng.Pick(g.Group(kRegion))},
                         {"VARSAYILAN", 1}});
  }
}

namespace {

// One user row to write. Its password is stored through EncodeStoredPassword.
struct UserDef {
  const char* name;
  const char* password;
  const char* fullName;
  const char* access;  // nullptr: no ACCESS text at all
};

}  // namespace

// Needs branches, active depots and at least three authorization codes already in the refs. Users
// are written first, since every right below refers to them by position in g.r.users.
void WriteUsersAndRights(Gen& g) {
  // ADMIN holds the transfer right, MUHASEBE has no line for it (so holds it), SATIS is
  // refused it. The passwords are what the sign-in dialog sends: upper case.
  const UserDef users[] = {
      {kAdmin.name, kAdmin.password, "SİSTEM YÖNETİCİSİ", "1_0_0S=1\r\n15_0_0S=1\r\n20_0_0S=1"},
      {kAccountant.name, kAccountant.password, "MUHASEBE SORUMLUSU", "1_0_0S=1\r\n2_0_0S=1"},
      {kSales.name, kSales.password, "SATIŞ TEMSİLCİSİ", "1_0_0S=1\r\n15_0_0S=0"},
      {"DEPO", "DEPO", "DEPO SORUMLUSU", nullptr},
  };
  for (const UserDef& u : users) {
    const int id = g.w.NextId("USERS");
    g.w.Insert("USERS",
               {{"ID", id},
                {"USERNAME", u.name},
                {"PASWORD", EncodeStoredPassword(u.password)},
                {"NAMESURNAME", u.fullName},
                {"ACCESS", u.access ? db::Value(u.access) : db::Value()},
                {"PARAMETRE", std::string("SONFIRMA=DEMO\r\nTEMA=MAVI\r\nKULLANICI=") + u.name},
                {"NAVBAR_ICON", "1=1\r\n2=0"},
                {"WALLPAPER", ""},
                {"SHORTMENU", "STOK\r\nCARI\r\nFATURA"},
                {"MAIL", std::string(u.name) + "@demo.com.tr"},
                {"DURUM", 1}});
    g.r.users.push_back(id);
  }
  // ADMIN is first in the list, so it becomes the admin user that the later rights are given to.
  g.r.adminUser = g.r.users.front();

  // Branches and depots per user; ADMIN works in every branch, the default being the first.
  for (size_t u = 0; u < g.r.users.size(); ++u) {
    for (size_t b = 0; b < g.r.branches.size(); ++b) {
      // User 0 and branch 0 are always paired. For other users a branch counts only when u + b is
      // even: with four users and three branches, user 1 gets branches 0 and 1, user 2 gets 0 and
      // 2, and user 3 gets 0 and 1.
      if (u > 0 && b > 0 && (u + b) % 2) continue;
      g.w.Insert("SUBE_KULLANICI_YETKI", {{"ID", g.w.NextId("SUBE_KULLANICI_YETKI")},
                                          {"USERSID", g.r.users[u]},
                                          {"SUBEID", g.r.branches[b]},
                                          {"VARSAYILAN_SUBEMI", b == 0 ? 1 : 0}});
      // A user gets each active depot of a branch they hold. Only the first active depot, D01 of
      // branch 0, is marked default, so depots of other branches never are.
      for (const Depot& d : g.r.depots) {
        if (d.branch != g.r.branches[b]) continue;
        g.w.Insert("SUBE_DEPO_KULLANICI", {{"ID", g.w.NextId("SUBE_DEPO_KULLANICI")},
                                           {"USERSID", g.r.users[u]},
                                           {"SUBEID", g.r.branches[b]},
                                           {"DEPOID", d.id},
                                           {"VARSAYILAN", d.id == g.r.depots.front().id ? 1 : 0}});
      }
    }
  }
  // A right without a branch: nothing to translate it to, so it is never carried.
  g.w.Insert("SUBE_KULLANICI_YETKI", {{"ID", g.w.NextId("SUBE_KULLANICI_YETKI")},
                                      {"USERSID", g.r.users.back()},
                                      {"SUBEID", -1},
                                      {"VARSAYILAN_SUBEMI", 0}});
  // ADMIN gets every authorization code with section and type -1.
  for (int code : g.r.authCodes) {
    g.w.Insert("USERS_YETKIKODU", {{"ID", g.w.NextId("USERS_YETKIKODU")},
                                   {"USERSID", g.r.adminUser},
                                   {"BOLUMID", -1},
                                   {"FISTIP", -1},
                                   {"YETKIKODUID", code}});
  }
  // The second user (kAccountant) gets only the third code, for current vouchers of type 1.
  g.w.Insert("USERS_YETKIKODU", {{"ID", g.w.NextId("USERS_YETKIKODU")},
                                 {"USERSID", g.r.users[1]},
                                 {"BOLUMID", section::kCurrentVouchers},
                                 {"FISTIP", 1},
                                 {"YETKIKODUID", g.r.authCodes[2]}});
  // Hand-terminal rights.
  for (const char* module : {"STOK", "SAYIM", "SIPARIS"}) {
    // ADMIN may see, add and change in each module, but not delete.
    g.w.Insert("YETKI", {{"ID", g.w.NextId("YETKI")},
                         {"USERID", g.r.adminUser},
                         {"MODUL", module},
                         {"GORME", 1},
                         {"EKLEME", 1},
                         {"DEGISTIRME", 1},
                         {"SILME", 0}});
  }
}

}  // namespace devir::demo
