// Excise cards with their rate lines, salesmen with their addresses, sales routes with the
// current accounts they visit, and production recipes with their components.
#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {

// Writes three excise cards, each with two rate lines taking effect on the first of January and
// the first of July of g.year. Only the second card (n == 1) uses HESAPLAMATIPI 1, and its lines
// carry a fixed amount of 250 then 300 with a zero rate. The other two cards carry no amount and a
// rate built from (10 + 5 * k) * 1000000, that is 10 then 15 million raw units. The purchase
// accounts point to general expenses and every sale and return account points to excise due.
void WriteExciseCards(Gen& g) {
  const Ledger& l = g.r.ledger;
  const char* cards[][2] = {{"OTV1", "ÖTV (I) SAYILI LİSTE"},
                            {"OTV3", "ÖTV (III) SAYILI LİSTE"},
                            {"OTV4", "ÖTV (IV) SAYILI LİSTE"}};
  int n = 0;
  for (const auto& c : cards) {
    const int id = g.w.NextId("OTV");
    g.w.Insert("OTV", {{"ID", id},
                       {"KOD", c[0]},
                       {"ADI", c[1]},
                       {"DURUM", 1},
                       {"HESAPLAMATIPI", n == 1 ? 1 : 0},
                       {"MUHHES_ALIS", l.generalExpenses},
                       {"MUHHES_SATIS", l.exciseDue},
                       {"MUHHES_ALISIADE", l.generalExpenses},
                       {"MUHHES_SATISIADE", l.exciseDue},
                       {"MUHHES_OTVIND", l.exciseDue},
                       {"YETKIKODID", -1}});
    for (int k = 0; k < 2; ++k) {
      g.w.Insert("OTV_HAR", {{"ID", g.w.NextId("OTV_HAR")},
                             {"OTVID", id},
                             {"BASTARIH", db::Date{g.year, k ? 7 : 1, 1}},
                             {"BIRIMID", g.Group(kUnit)[static_cast<size_t>(n)]},
                             {"ORAN", Rate(n == 1 ? 0 : (10 + 5 * k) * 1000000)},
                             {"TUTAR", Money(n == 1 ? 250 + 50 * k : 0)},
                             {"ASGARITUTAR", Money(0)}});
    }
    // Ids are kept in card order, so g.r.excise[1] is always the fixed-amount card.
    g.r.excise.push_back(id);
    ++n;
  }
}

// Writes 3 + g.Count(3) salesmen, each with one default home address. The last salesman is written
// as passive and is left out of g.r.salesmen, so routes and later documents never point to him.
// Because at least three are written, at least two stay active.
void WriteSalesmen(Gen& g) {
  Rng rng = g.Rng(3);
  const int n = 3 + g.Count(3);
  for (int i = 1; i <= n; ++i) {
    const int id = g.w.NextId("PLASIYER");
    const bool active = i != n;  // one salesman has left
    g.w.Insert("PLASIYER", {{"ID", id},
                            {"KOD", DocNumber("PL", i)},
                            {"ADI", names::Person(rng)},
                            {"DURUM", active ? 1 : 0},
                            {"PRIMORANI", Rate(rng.Between(1, 5) * 1000000)},
                            {"GSM", "05" + names::Digits(rng, 9)},
                            {"OZELGRUP1", rng.Pick(g.Group(kRegion))},
                            {"YETKIKODID", -1}});
    // BOLUMID section::kSalesmen together with KARTID ties the address to the salesman card just
    // inserted.
    g.w.Insert("ADRES", {{"ID", g.w.NextId("ADRES")},
                         {"BOLUMID", section::kSalesmen},
                         {"KARTID", id},
                         {"SUBID", -1},
                         {"ADRESKODU", "EV"},
                         {"ADRES1", names::Pick(rng, names::kStreets)},
                         {"SEHIRID", rng.Pick(g.Group(kCity))},
                         {"ULKEID", g.Group(kCountry).front()},
                         {"VARSAYILAN", 1}});
    if (active) g.r.salesmen.push_back(id);
  }
}

// Writes g.Count(4) routes, each owned by a random active salesman and visiting 3 to 8 current
// accounts in SIRANO order. Every fifth route is passive. WriteSalesmen must run first, because
// g.r.salesmen is picked from.
void WriteRoutes(Gen& g) {
  Rng rng = g.Rng(4);
  const int n = g.Count(4);
  for (int i = 1; i <= n; ++i) {
    const int id = g.w.NextId("ROTA");
    g.w.Insert("ROTA", {{"ID", id},
                        {"KOD", DocNumber("RT", i)},
                        {"ADI", "ROTA " + std::to_string(i)},
                        {"DURUM", i % 5 == 0 ? 0 : 1},
                        {"PLASIYERID", rng.Pick(g.r.salesmen)},
                        {"ZIYARETGUNU", i % 7},
                        {"OZELGRUP1", rng.Pick(g.Group(kRegion))},
                        {"YETKIKODID", -1}});
    const int stops = rng.Between(3, 8);
    for (int k = 1; k <= stops; ++k) {
      // Accounts are drawn independently, so one route may visit the same account more than once.
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      g.w.Insert("ROTA_CARI", {{"ID", g.w.NextId("ROTA_CARI")},
                               {"ROTAID", id},
                               {"CARIID", a.id},
                               {"SIRANO", k},
                               {"ACIKLAMA", names::Cut(a.name, 60)}});
    }
    g.r.routes.push_back(id);
  }
}

// Builds production recipes from plain stock cards, skipping any card with an owner, with variants
// or with serial tracking. Active cards become products or components, and inactive ones are kept
// as deliberately outdated components.
void WriteRecipes(Gen& g) {
  Rng rng = g.Rng(5);
  std::vector<const StockCard*> parts, inactive;
  for (const StockCard& c : g.r.stock) {
    if (c.owner >= 0 || c.hasVariants || c.serial) continue;
    (c.active ? parts : inactive).push_back(&c);
  }
  const int n = g.Count(10);
  // At most a quarter of the eligible cards become products, taken from the end of the list. For
  // example, with 40 parts the loop makes at most 10 recipes, for parts[39] down to parts[30].
  // Components are drawn from the front half.
  for (int i = 0; i < n && static_cast<size_t>(i) < parts.size() / 4; ++i) {
    const StockCard& product = *parts[parts.size() - 1 - static_cast<size_t>(i)];
    const int id = g.w.NextId("URTREC");
    const Depot& depot = g.r.depots.front();
    g.w.Insert("URTREC", {{"ID", id},
                          {"KOD", "REC-" + product.code},
                          {"ADI", product.name + " REÇETESİ"},
                          {"DURUM", i == 1 ? 0 : 1},
                          {"STOKID", product.id},
                          {"DEPOID", depot.id},
                          {"BIRIMID", product.unit},
                          {"MIKTAR", Quantity(1000)},
                          {"OZELGRUP1", -1},
                          {"SUBEID", depot.branch},
                          {"YETKIKODID", -1},
                          {"GENELGRUP1", g.Group(kGeneralGroup)[0]}});
    Recipe recipe{id, &product, {}};
    const int lines = rng.Between(2, 4);
    for (int k = 1; k <= lines; ++k) {
      // The last line of the third recipe takes a card that is no longer in use.
      const bool old = i == 2 && k == lines && !inactive.empty();
      // Apart from the third recipe's outdated line, the last line of each recipe is labour from
      // the first service card, when one exists.
      const bool labour = k == lines && !old && !g.r.services.empty();
      const StockCard& part =
          old ? *inactive.front()
          : labour
              ? g.r.services.front()
              : *parts[static_cast<size_t>(rng.Between(0, static_cast<int>(parts.size() / 2)))];
      // The component quantity is a multiple of 500 from 500 to 2500.
      const int64_t qty = rng.Between(1, 5) * 500;
      recipe.parts.emplace_back(&part, qty);
      g.w.Insert("URTRECHAR", {{"ID", g.w.NextId("URTRECHAR")},
                               {"URTRECID", id},
                               {"SIRANO", k},
                               {"KARTTIPI", std::string(1, part.kind)},
                               {"KARTID", part.id},
                               {"DEPOID", depot.id},
                               {"BIRIMID", part.unit},
                               {"MIKTAR", Quantity(qty)},
                               {"FIREORANI", Rate(rng.Between(0, 3) * 1000000)},
                               {"SUBEID", depot.branch},
                               {"YETKIKODID", -1}});
    }
    // The in-memory Recipe keeps pointers into g.r.stock and g.r.services, so those vectors must
    // not reallocate while g.r.recipes is in use.
    if (i != 1) g.r.recipes.push_back(recipe);
  }
}

}  // namespace devir::demo
