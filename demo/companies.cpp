// The demo's companies: a company at the end of its period with a year of business in every
// family, and the same company's new period, already started, with cards and users of its own
// that a cards run must match (same codes), refresh (depot 1) or leave alone.
#include "demo/companies.h"

#include <algorithm>
#include <cstddef>

#include "demo/demo.h"
#include "demo/names.h"
#include "demo/postings.h"
#include "shell/suite_cipher.h"

namespace devir::demo {

void WriteCompanyRow(Gen& g, const std::string& code, const std::string& name,
                     const std::string& transferMarks) {
  Rng rng = g.Rng(30);
  g.w.Insert("FIRMA", {{"ID", g.w.NextId("FIRMA")},
                       {"KOD", code},
                       {"ADI", name},
                       {"UNVAN", name + " " + names::Pick(rng, names::kForm)},
                       {"DEVIRTARIHI", g.PeriodStart()},
                       {"ADRES1", names::Pick(rng, names::kStreets) + " NO:7"},
                       {"ILCE", "KADIKÖY"},
                       {"SEHIR", "İSTANBUL"},
                       {"ULKE", "TÜRKİYE"},
                       {"TELEFON1", "0216" + names::Digits(rng, 7)},
                       {"VERGIDAIRESI", "KADIKÖY"},
                       {"VERGINO", names::Digits(rng, 10)}});
  g.w.Execute("UPDATE GDBINFO SET VERSIYON = ?, DEVIR = ?", {"4.0.5", transferMarks});
}

void WriteClosingCompany(Gen& g) {
  WriteGroups(g);
  WriteCurrenciesAndRates(g);
  WriteBranchesDepotsAndCodes(g);
  WriteUsersAndRights(g);
  WriteChartOfAccounts(g);
  WriteTaxAndPlans(g);
  WriteExciseCards(g);
  WriteSalesmen(g);
  WriteStockCards(g);
  WriteCurrentAccounts(g);
  WriteStockPrices(g);
  WriteCashAndBankCards(g);
  WriteFixedAssets(g);
  WriteRecipes(g);
  WriteRoutes(g);
  WritePersonnelCards(g);
  WriteLedgerBook(g);
  WriteServiceAndPosCards(g);
  WriteParameters(g);
  WriteSettings(g);

  WriteStockMovements(g);
  WriteCurrentVouchers(g);
  WriteCashAndBankMovements(g);
  WriteChequesAndBonds(g);
  WriteMatchings(g);
  WritePayroll(g);
  WriteServiceRecords(g);
  WriteSerialCards(g);
  WriteTaxReturns(g);
  WriteAccountingOpeningAndClosing(g);
  BuildTotals(g);
}

namespace {

// Currencies, branches, authorization codes, depots and users of the new period.
void WriteNewPeriodBasics(Gen& g, const Refs& source) {
  // Currencies: the local one, the dollar, and the euro under another symbol (same name).
  const int days = 31;
  const auto tail = [&](const Currency& c) {
    const auto n = std::min<std::ptrdiff_t>(days, static_cast<std::ptrdiff_t>(c.daily.size()));
    return std::vector<int64_t>(c.daily.end() - n, c.daily.end());
  };
  const struct {
    Currency* into;
    const char* symbol;
    const char* name;
    const Currency* from;
  } currencies[] = {{&g.r.tl, "TL", "TÜRK LİRASI", nullptr},
                    {&g.r.usd, "USD", "AMERİKAN DOLARI", &source.usd},
                    {&g.r.eur, "EU", "EURO", &source.eur}};
  for (const auto& c : currencies) {
    c.into->id = g.w.NextId("DOVIZ");
    c.into->symbol = c.symbol;
    if (c.from) c.into->daily = tail(*c.from);
    g.w.Insert("DOVIZ", {{"ID", c.into->id}, {"SEMBOL", c.symbol}, {"ADI", c.name}, {"DURUM", 1}});
  }

  const char* branches[][2] = {{"MRK", "MERKEZ"}, {"IST", "İSTANBUL ŞUBESİ"}};
  for (const auto& b : branches) {
    const int id = g.w.NextId("SUBE");
    g.w.Insert("SUBE", {{"ID", id}, {"KOD", b[0]}, {"ADI", b[1]}, {"DURUM", 1}});
    g.r.branches.push_back(id);
  }
  for (const char* name : {"GENEL YETKİSİ", "DENETİM YETKİSİ"}) {
    const int id = g.w.NextId("YETKIKODU");
    g.w.Insert("YETKIKODU", {{"ID", id}, {"ADI", name}});
    g.r.authCodes.push_back(id);
  }
  // Depot 1 has a code and name of its own (a cards run refreshes it from the source's depot
  // 1); the Ankara depot has the source's code.
  const struct {
    const char* code;
    const char* name;
  } depots[] = {{"ANA", "ANA DEPO"}, {"D02", "ANKARA DEPO"}};
  for (const auto& d : depots) {
    const int id = g.w.NextId("DEPO");
    g.w.Insert("DEPO", {{"ID", id}, {"KOD", d.code}, {"ADI", d.name}, {"SUBEID", g.r.branches[0]}});
    g.r.depots.push_back({id, g.r.branches[0]});
  }
  // Users: ADMIN as in the source (a first run overwrites it), and one of the target's own.
  const struct {
    DemoUser user;
    const char* fullName;
    const char* access;
  } users[] = {{kAdmin, "YENİ DÖNEM YÖNETİCİSİ", "15_0_0S=1"},
               {{"DEVIR", "DEVIR"}, "DEVİR SORUMLUSU", "15_0_0S=TRUE\r\n1_0_0S=1"}};
  for (const auto& u : users) {
    const int id = g.w.NextId("USERS");
    g.w.Insert("USERS", {{"ID", id},
                         {"USERNAME", u.user.name},
                         {"PASWORD", EncodeStoredPassword(u.user.password)},
                         {"NAMESURNAME", u.fullName},
                         {"ACCESS", u.access},
                         {"DURUM", 1}});
    g.r.users.push_back(id);
  }
  g.r.adminUser = g.r.users.front();
  g.w.Insert("SUBE_KULLANICI_YETKI", {{"ID", g.w.NextId("SUBE_KULLANICI_YETKI")},
                                      {"USERSID", g.r.adminUser},
                                      {"SUBEID", g.r.branches[0]},
                                      {"VARSAYILAN_SUBEMI", 1}});
}

// An account of the chart that only this company has.
int WriteOwnAccount(Gen& g) {
  const int ownAccount = g.w.NextId("MUH_HESAP");
  g.w.Insert("MUH_HESAP", {{"ID", ownAccount},
                           {"KOD", "999.99.001"},
                           {"ADI", "YENİ DÖNEME ÖZEL HESAP"},
                           {"MUHHES_OWNERID", -1},
                           {"SEVIYE", 1},
                           {"HESAPTIPI", 1}});
  g.r.accountCodes[ownAccount] = "999.99.001";
  return ownAccount;
}

// Cards that already exist with the source's codes, under names of their own.
void WriteCardsOfBothPeriods(Gen& g, const Refs& source, int ownAccount) {
  // One stock card has the code of a source service card.
  std::vector<std::string> codes;
  for (size_t i = 0; i < 5 && i < source.stock.size(); ++i) codes.push_back(source.stock[i].code);
  if (!source.services.empty()) codes.push_back(source.services.front().code);
  // The product of the source's first recipe, with a recipe of its own (which the run keeps).
  const std::string recipeProduct =
      source.recipes.empty() ? std::string() : source.recipes.front().product->code;
  if (!recipeProduct.empty()) codes.push_back(recipeProduct);
  for (const std::string& code : codes) {
    const int id = g.w.NextId("STOK");
    g.w.Insert("STOK", {{"ID", id},
                        {"KARTTIPI", "S"},
                        {"KOD", code},
                        {"ADI", "YENİ DÖNEM KARTI " + code},
                        {"KDVID", g.r.vats.back().id},
                        {"DEPOID", g.r.depots.front().id},
                        {"MUHHES_YI_ALIS", -1},
                        {"MUHHES_YI_SATIS", g.r.ledger.sales}});
    g.w.Insert("STK_BIRIM", {{"ID", g.w.NextId("STK_BIRIM")},
                             {"STOKID", id},
                             {"SIRANO", 0},
                             {"BIRIMID", g.Group(kUnit)[0]},
                             {"KATSAYI", Quantity(1000)}});
    g.w.Insert("STK_BARKOD", {{"ID", g.w.NextId("STK_BARKOD")},
                              {"STOKID", id},
                              {"SIRANO", 1},
                              {"BARKOD", "YD" + code},
                              {"BIRIMID", g.Group(kUnit)[0]}});
    if (code == recipeProduct) {
      const int recipe = g.w.NextId("URTREC");
      g.w.Insert("URTREC", {{"ID", recipe},
                            {"KOD", "REC-" + code},
                            {"ADI", "YENİ DÖNEM REÇETESİ"},
                            {"STOKID", id},
                            {"MIKTAR", Quantity(1000)}});
      g.w.Insert("URTRECHAR", {{"ID", g.w.NextId("URTRECHAR")},
                               {"URTRECID", recipe},
                               {"SIRANO", 1},
                               {"KARTID", id},
                               {"MIKTAR", Quantity(1000)}});
    }
  }
  for (size_t i = 0; i < 5 && i < source.accounts.size(); ++i) {
    CurrentAccount a = source.accounts[i];
    a.id = g.w.NextId("CARI");
    a.name = "YENİ DÖNEM " + names::Cut(a.name, 80);
    a.currency = g.r.tl.id;
    a.branch = g.r.branches.front();
    g.w.Insert("CARI", {{"ID", a.id},
                        {"KOD", a.code},
                        {"ADI", a.name},
                        {"TIP", a.customer ? 0 : 1},
                        {"DOVIZID", a.currency},
                        {"MUHHES_ALIS", -1},
                        {"MUHHES_SATIS", -1},
                        {"ACIK_HES_LIMIT", Money(5000000)},
                        {"ACIK_HES_LIMIT_TIPI", 1}});
    g.r.accounts.push_back(a);
  }
  // The second fixed asset of the source (the first has media), under a name and a ledger
  // account of its own: the account only this company has.
  if (source.assets.size() > 1) {
    g.w.Insert("SBT_KIYMET", {{"ID", g.w.NextId("SBT_KIYMET")},
                              {"KOD", DocNumber("DM", 2)},
                              {"ADI", "YENİ DÖNEM DEMİRBAŞI"},
                              {"SBTKIYMETHES_ID", ownAccount},
                              {"MHES_AKH_ID", -1},
                              {"ALISTARIHI", g.PeriodStart()},
                              {"ALISBEDELI", Money(100000)}});
  }
  // Small-business ledger accounts: one with the source's first code, one with the name of the
  // source's fourth under a code of its own; both are matched.
  const struct {
    const char* code;
    const char* name;
  } ledgerCards[] = {{"IH000001", "YENİ DÖNEM MAL ALIŞLARI"}, {"YD-KIRA", "KİRA GİDERİ"}};
  for (const auto& c : ledgerCards)
    g.w.Insert("ISLDEF_HIZMAS",
               {{"ID", g.w.NextId("ISLDEF_HIZMAS")}, {"KOD", c.code}, {"ADI", c.name}});
  // POS cash desks: number 1 with the source's folders (matched), number 2 with a folder of
  // its own (not matched: the source's desk 2 comes in beside it).
  for (int i = 1; i <= 2; ++i) {
    const std::string root = "C:\\POS\\KASA" + std::to_string(i) + "\\";
    g.w.Insert("POSKASA", {{"ID", g.w.NextId("POSKASA")},
                           {"KASANO", i},
                           {"ADI", "YENİ DÖNEM POS KASASI " + std::to_string(i)},
                           {"DATAPATH", root + (i == 1 ? "DATA" : "YENI")},
                           {"MSGPATH", root + "MSG"},
                           {"HARPATH", root + "HAR"}});
  }
  g.w.Insert("PERSONEL", {{"ID", g.w.NextId("PERSONEL")},
                          {"KOD", DocNumber("P", 1)},
                          {"ADI", "YENİ"},
                          {"SOYADI", "PERSONEL"},
                          {"CARIID", -1},
                          {"GIRISTARIH", g.PeriodStart()}});
}

// Cash boxes and bank accounts, some with movements of the new period already.
void WriteOwnCashAndBanks(Gen& g, const Refs& source, int ownAccount, Rng& rng) {
  // Cash boxes: K01 with movements of its own (its currency then cannot change), K04 without.
  const Ledger& l = g.r.ledger;
  for (const char* code : {"K01", "K04"}) {
    const int id = g.w.NextId("KASA");
    g.w.Insert("KASA", {{"ID", id},
                        {"KOD", code},
                        {"ADI", std::string("YENİ DÖNEM KASASI ") + code},
                        {"DOVIZID", g.r.tl.id},
                        {"MUHHES_KASA", l.cash},
                        {"SUBEID", g.r.branches[0]}});
    g.r.cashBoxes.push_back({id, code, code, g.r.tl.id, g.r.branches[0], l.cash});
  }
  // Bank accounts with the numbers of two source accounts: the first without movements; the
  // second (the source's euro account) kept in dollars and already moving.
  for (const BankAccount& s : source.bankAccounts) {
    if (s.currency != source.eur.id && s.id != source.bankAccounts.front().id) continue;
    BankAccount b = s;
    b.id = g.w.NextId("BANKA_HESAP");
    b.currency = s.currency == source.eur.id ? g.r.usd.id : g.r.tl.id;
    b.branch = g.r.branches[0];
    b.account = l.banks;
    g.w.Insert("BANKA_HESAP", {{"ID", b.id},
                               {"HESNO", b.number},
                               {"BANKAADI", b.bank},
                               {"DOVIZID", b.currency},
                               {"MUHHES_BANKAMEVDUAT", l.banks}});
    g.r.bankAccounts.push_back(b);
  }
  const CashBox& box = g.r.cashBoxes.front();
  for (int k = 0; k < 3; ++k) {
    const db::Date date = g.Day(2 + 5 * k);
    const int64_t amount = rng.Between(500, 5000) * 100;
    Voucher v;
    v.section = section::kCashVouchers;
    v.type = doc::kExpense;
    v.date = date;
    v.card = box.id;
    v.cardName = box.name;
    v.amount = amount;
    v.currency = box.currency;
    v.branch = box.branch;
    v.note = "MASRAF";
    v.accounting = PostAccounting(
        g, date, doc::kPaymentVoucher, {section::kCashVouchers, doc::kExpense, -1}, box.branch,
        {{k == 0 ? ownAccount : l.generalExpenses, amount, 0, ""}, {l.cash, 0, amount, ""}},
        "MASRAF");
    const int id = WriteVoucher(g, v);
    g.w.Insert("KASA_HAREKET", {{"ID", g.w.NextId("KASA_HAREKET")},
                                {"OWN_BOLUMID", section::kCashVouchers},
                                {"FISTIPI", doc::kExpense},
                                {"OWNERID", id},
                                {"KASAID", box.id},
                                {"ISLEMTARIHI", date},
                                {"ISLEMTIPI", 1},
                                {"TUTAR", Money(amount)},
                                {"DOVIZID", box.currency},
                                {"KUR_YEREL", Rate(1000000)},
                                {"YEREL_TUTAR", Money(amount)},
                                {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
                                {"SUBEID", box.branch}});
  }
  const BankAccount& dollars = g.r.bankAccounts.back();
  for (int k = 0; k < 2; ++k) {
    const db::Date date = g.Day(3 + 7 * k);
    g.w.Insert("BANKA_HAREKET",
               {{"ID", g.w.NextId("BANKA_HAREKET")},
                {"OWN_BOLUMID", section::kBankVouchers},
                {"FISTIPI", doc::kIncomingTransfer},
                {"OWNERID", -1},
                {"HESAPID", dollars.id},
                {"ISLEMTARIHI", date},
                {"ISLEMTIPI", 0},
                {"TUTAR", Money(100000)},
                {"DOVIZID", dollars.currency},
                {"KUR_YEREL", Rate(g.RateOn(dollars.currency, date))},
                {"YEREL_TUTAR", Money(LocalOf(100000, g.RateOn(dollars.currency, date)))},
                {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
                {"SUBEID", -1}});
  }
}

// General and depot parameters, and the voucher numbering.
void WriteNewPeriodParameters(Gen& g) {
  g.w.Insert("PARAMETRE", {{"ID", g.w.NextId("PARAMETRE")},
                           {"BOLUMID", section::kGeneral},
                           {"PARAMETRE", "22=1\r\n44=1\r\n33=2\r\n34=2\r\n48=6\r\n36=" +
                                             std::to_string(g.r.tl.id) + "\r\n"}});
  g.w.Insert("PARAMETRE",
             {{"ID", g.w.NextId("PARAMETRE")},
              {"BOLUMID", section::kDepot},
              {"PARAMETRE", "DEF_DEPO_-1=" + std::to_string(g.r.depots.front().id) + "\r\n"}});
  g.w.Insert("NUMARA", {{"ID", g.w.NextId("NUMARA")},
                        {"USERID", g.r.adminUser},
                        {"SUBEID", -1},
                        {"BOLUMID", section::kAccountingVouchers},
                        {"FISTIPI", 10},
                        {"ONEK", "AÇ"},
                        {"DEGER", 0}});
}

}  // namespace

void WriteNewPeriodCompany(Gen& g, const Refs& source) {
  Rng rng = g.Rng(31);
  WriteGroups(g);
  WriteNewPeriodBasics(g, source);
  WriteChartOfAccounts(g);
  const int ownAccount = WriteOwnAccount(g);
  WriteTaxAndPlans(g);
  WriteCardsOfBothPeriods(g, source, ownAccount);
  WriteOwnCashAndBanks(g, source, ownAccount, rng);
  WriteNewPeriodParameters(g);
  BuildTotals(g);
}

}  // namespace devir::demo
