// Cash boxes with their user rights, and bank accounts (some receiving POS card collections).
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {

// Only active cards are recorded in g.r.cashBoxes and g.r.bankAccounts; inactive ones are written
// to the database but left out of these lists, which the movements draw from.
void WriteCashAndBankCards(Gen& g) {
  Rng rng = g.Rng(9);
  const Ledger& l = g.r.ledger;
  const auto& b = g.r.branches;
  struct BoxDef {
    std::string code, name;
    int currency, branch;
    bool active;
  };
  // Six fixed boxes: three TL boxes in the first three branches, a USD and a EUR box in the first
  // branch, and an inactive TL box.
  std::vector<BoxDef> boxes = {{"K01", "MERKEZ KASA", g.r.tl.id, b[0], true},
                               {"K02", "ANKARA KASA", g.r.tl.id, b[1], true},
                               {"K03", "İZMİR KASA", g.r.tl.id, b[2], true},
                               {"K04", "DOLAR KASASI", g.r.usd.id, b[0], true},
                               {"K05", "EURO KASASI", g.r.eur.id, b[0], true},
                               {"K06", "ESKİ KASA", g.r.tl.id, b[0], false}};
  // Extra store boxes take numbers from 7 while below 6 + Count(3), so Count(3) = 4 adds boxes 7,
  // 8 and 9 and Count(3) of 1 or less adds none.
  for (int i = 7; i < 6 + g.Count(3); ++i) {
    boxes.push_back(
        {DocNumber("K", i), "MAĞAZA KASASI " + std::to_string(i), g.r.tl.id, rng.Pick(b), true});
  }
  for (const BoxDef& d : boxes) {
    const int id = g.w.NextId("KASA");
    // TL boxes post to the cash account, boxes in other currencies to the foreign cash account.
    const int account = d.currency == g.r.tl.id ? l.cash : l.foreignCash;
    g.w.Insert("KASA", {{"ID", id},
                        {"KOD", d.code},
                        {"ADI", d.name},
                        {"DURUM", d.active ? 1 : 0},
                        {"DOVIZID", d.currency},
                        {"MUHHES_KASA", account},
                        {"OZELGRUP1", -1},
                        {"SUBEID", d.branch},
                        {"YETKIKODID", -1}});
    Audit(g, 1008, id, g.PeriodStart().AddDays(-400));
    for (size_t u = 0; u < g.r.users.size(); ++u) {
      // Every user gets rights on boxes of the first branch; boxes elsewhere give rights only to
      // the first two users, and CIKIS is 1 for the first user alone.
      if (u > 1 && d.branch != b[0]) continue;
      g.w.Insert("KASA_USERYET", {{"ID", g.w.NextId("KASA_USERYET")},
                                  {"KASAID", id},
                                  {"USERID", g.r.users[u]},
                                  {"GORME", 1},
                                  {"GIRIS", 1},
                                  {"CIKIS", u == 0 ? 1 : 0}});
    }
    if (d.active) g.r.cashBoxes.push_back({id, d.code, d.name, d.currency, d.branch, account});
  }

  // The fourth service is taken as the bank charge when there are more than three services, else
  // -1.
  const int bankCharges = g.r.services.size() > 3 ? g.r.services[3].id : -1;
  const int n = g.Count(6);
  // n + 1 accounts are written; the last one (i == n) is inactive and so never reaches
  // g.r.bankAccounts.
  for (int i = 0; i < n + 1; ++i) {
    BankAccount a;
    a.id = g.w.NextId("BANKA_HESAP");
    // Bank names cycle through the list by index, as branches do by the branch count.
    a.bank = names::kBanks[static_cast<size_t>(i) % names::kBanks.size()];
    // The second account number has 15 characters: a "-DEVİRDEN" companion keeps only part
    // of its suffix.
    a.number = i == 1 ? "TR" + names::Digits(rng, 13) : names::Digits(rng, 10);
    // Account 2 is in USD, account 3 in EUR and the rest in TL; only TL accounts at even indexes
    // take POS collections, so accounts 0, 4, 6 and so on are POS accounts.
    a.currency = i == 2 ? g.r.usd.id : i == 3 ? g.r.eur.id : g.r.tl.id;
    a.branch = b[static_cast<size_t>(i) % b.size()];
    a.pos = a.currency == g.r.tl.id && i % 2 == 0;
    a.account = l.banks;
    const bool active = i != n;
    // MUHHES_POS is -1 on non-POS accounts, and only the first account gets a credit limit.
    g.w.Insert("BANKA_HESAP", {{"ID", a.id},
                               {"HESNO", a.number},
                               {"BANKAADI", a.bank},
                               {"SUBEADI", names::Pick(rng, names::kCities)},
                               {"SUBEKODU", names::Digits(rng, 4)},
                               {"IBAN", "TR" + names::Digits(rng, 24)},
                               {"HESAPTIP", a.pos ? 3 : 0},
                               {"DURUM", active ? 1 : 0},
                               {"DOVIZID", a.currency},
                               {"MASRAFID", bankCharges},
                               {"USEPOS", a.pos ? 1 : 0},
                               {"POSHESGUN", a.pos ? 30 : 0},
                               {"MUHHES_BANKAMEVDUAT", l.banks},
                               {"MUHHES_KESILENCEK", l.chequesOut},
                               {"MUHHES_TAKASCEK", l.chequesIn},
                               {"MUHHES_TAHSILSENET", l.notesIn},
                               {"MUHHES_TEMINATCEK", l.chequesIn},
                               {"MUHHES_TEMINATSENET", l.notesIn},
                               {"MUHHES_POS", a.pos ? l.posReceivables : -1},
                               {"KREDILIMITI", Money(i == 0 ? 100000000 : 0)},
                               {"OZELGRUP1", rng.Pick(g.Group(kBank))},
                               {"YETKIKODID", -1}});
    Audit(g, 1005, a.id, g.PeriodStart().AddDays(-300));
    if (active) g.r.bankAccounts.push_back(a);
  }
}

}  // namespace devir::demo
