// Stock and service cards of a demo company with their units, depot settings, colour-size
// variants, barcodes, equivalents, pictures and prices.
#include <cstdio>

#include "demo/generator.h"
#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

// Generates stock and service cards for a demo company, writes each as a STOK row with its units
// and, for stock cards, depot information, barcodes and sometimes a picture, then equivalent pairs
// and the price list. WriteStockCards builds each StockCard, hands it to WriteCard and appends it
// to g.r.stock or g.r.services; WriteStockPrices walks those lists, so it must run afterwards.
// WriteCard draws from the caller's stream, so its draws interleave with those of card generation.
// Code zero-pads a number to five digits after a prefix: Code("ST", 42) is "ST00042".
std::string Code(const char* prefix, int n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%s%05d", prefix, n);
  return buf;
}

// An EAN-13-like barcode with its check digit.
std::string Barcode(int64_t body) {
  // Keeps the last nine digits of body: adding 1000000000 and dropping the leading 1 pads with
  // zeros, so body 42 gives "869000000042"; body must not be negative, or fewer digits remain.
  std::string s = "869" + std::to_string(1000000000 + body % 1000000000).substr(1);
  int sum = 0;
  // Weights alternate 1, 3 from the first digit; for "869000000042" the sum is 8 + 18 + 9 + 4 + 6
  // = 45, so the check digit is 5, and the outer % 10 turns a sum already divisible by 10 into 0
  // rather than 10.
  for (size_t i = 0; i < 12; ++i) sum += (s[i] - '0') * (i % 2 ? 3 : 1);
  return s + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Writes one card's rows in a fixed order: STOK, audit, units, and for stock cards only, depot
// information, barcodes and perhaps a picture; callers pass tip 0 for main cards and services and
// 7 for variants.
void WriteCard(Gen& g, Rng& rng, const StockCard& c, int tip) {
  const Ledger& l = g.r.ledger;
  const bool stock = c.kind == 'S';
  // A card counts as weighed when its unit is the second unit group entry; it gets the scale flag
  // and a "27"-prefixed barcode instead of a computed one.
  const bool weighed = c.unit == g.Group(kUnit)[1];
  const int vatRetail = rng.Percent(70) ? c.vat : -1;  // -1: the ordinary rate applies
  // The braced list is evaluated left to right, so the random draws inside it happen in field
  // order; service cards ('H') book purchases to general expenses and leave most other account
  // fields at -1.
  g.w.Insert("STOK", {{"ID", c.id},
                      {"KARTTIPI", std::string(1, c.kind)},
                      {"TIP", tip},
                      {"KOD", c.code},
                      {"ADI", c.name},
                      {"KISAADI", names::Cut(c.name, 20)},
                      {"DURUM", c.active ? 1 : 0},
                      {"OWNER_STOK_ID", c.owner},
                      {"SERINOUSETIP", c.serial ? 2 : 0},
                      {"KDVID", c.vat},
                      {"KDVIDPERAKENDE", vatRetail},
                      {"OTVID", c.excise},
                      {"DEPOID", g.r.depots.front().id},
                      {"DEPARTMANID", stock && rng.Percent(30) ? rng.Pick(g.r.departments) : -1},
                      {"MUHHES_YI_ALIS", stock ? l.goods : l.generalExpenses},
                      {"MUHHES_YI_ALISIADE", stock ? l.goods : -1},
                      {"MUHHES_YI_SATIS", l.sales},
                      {"MUHHES_YI_SATISIADE", stock ? l.salesReturns : -1},
                      {"MUHHES_YD_SATIS", stock ? l.sales : -1},
                      {"MUHHES_YD_SATISIADE", stock ? l.salesReturns : -1},
                      {"MUHHES_FFARK_ALIS", stock ? l.goods : -1},
                      {"MUHHES_FFARK_SATIS", stock ? l.sales : -1},
                      {"MUHHES_SAIR_GIRISLER", stock ? l.goods : -1},
                      {"MUHHES_SAIR_CIKISLAR", stock ? l.costOfSales : -1},
                      {"MUHHES_FIRE", stock ? l.generalExpenses : -1},
                      {"MUHHES_SARF", stock ? l.generalExpenses : -1},
                      {"MUHHES_URETIMDEN_GIRIS", -1},
                      {"OZELGRUP1", rng.Pick(g.Group(stock ? kStockGroup : kGeneralGroup))},
                      {"OZELGRUP2", stock ? rng.Pick(g.Group(kProducer)) : -1},
                      {"OZELALAN1", stock ? names::Pick(rng, names::kQualities) : ""},
                      {"YETKIKODID", rng.Percent(10) ? g.r.authCodes[0] : -1},
                      {"MARKA", stock ? names::Pick(rng, names::kLast) : ""},
                      {"MINSTOK", Quantity(stock ? 5000 : 0)},
                      {"MAXSTOK", Quantity(stock ? 500000 : 0)},
                      {"AGIRLIK", Quantity(rng.Between(100, 20000))},
                      {"GARANTISURESI", c.serial ? 24 : 0},
                      {"TERAZIURUNU", weighed ? 1 : 0}});
  // An audit entry dated 1 to 900 days before the period start.
  Audit(g, 1001, c.id, g.PeriodStart().AddDays(-rng.Between(1, 900)));
  // The base unit is always row 0 with factor Quantity(1000); a second unit follows as row 1 with
  // its own factor, such as 12000, which with quantities in thousandths means twelve base units.
  g.w.Insert("STK_BIRIM", {{"ID", g.w.NextId("STK_BIRIM")},
                           {"STOKID", c.id},
                           {"SIRANO", 0},
                           {"BIRIMID", c.unit},
                           {"KATSAYI", Quantity(1000)}});
  // unit2 below zero means the card has no second unit.
  if (c.unit2 >= 0) {
    g.w.Insert("STK_BIRIM", {{"ID", g.w.NextId("STK_BIRIM")},
                             {"STOKID", c.id},
                             {"SIRANO", 1},
                             {"BIRIMID", c.unit2},
                             {"KATSAYI", Quantity(c.unit2Factor)}});
  }
  // Services end here, with no depot information, barcode or picture.
  if (!stock) return;
  // The row with DEPOID -2 is written for every stock card; a row for a real depot and shelf
  // follows for about half of them.
  g.w.Insert("STK_DEPOBILGI", {{"ID", g.w.NextId("STK_DEPOBILGI")},
                               {"STOKID", c.id},
                               {"DEPOID", -2},
                               {"RAFID", -1},
                               {"URETICIID", rng.Pick(g.Group(kProducer))},
                               {"MINSTOK", Quantity(10000)},
                               {"KRITIKSTOK", Quantity(5000)}});
  if (rng.Percent(50)) {
    g.w.Insert("STK_DEPOBILGI", {{"ID", g.w.NextId("STK_DEPOBILGI")},
                                 {"STOKID", c.id},
                                 {"DEPOID", rng.Pick(g.r.depots).id},
                                 {"RAFID", rng.Pick(g.Group(kShelf))},
                                 {"URETICIID", -1},
                                 {"SIPARISMIKTARI", Quantity(rng.Between(1, 50) * 1000)}});
  }
  // A weighed card gets "27" and its ID padded to five digits (ID 37 gives "2700037") with the
  // first PLU layout as type; other cards get the EAN-like code, and the second-unit code adds
  // 500000000 to the ID so it differs from the first.
  g.w.Insert("STK_BARKOD", {{"ID", g.w.NextId("STK_BARKOD")},
                            {"STOKID", c.id},
                            {"SIRANO", 1},
                            {"BARKOD", weighed ? "27" + Code("", c.id) : Barcode(c.id)},
                            {"BIRIMID", c.unit},
                            {"BARKODTIPI", weighed ? g.r.pluLayouts.front() : 0},
                            {"VARSAYILAN", 1}});
  if (c.unit2 >= 0) {
    g.w.Insert("STK_BARKOD", {{"ID", g.w.NextId("STK_BARKOD")},
                              {"STOKID", c.id},
                              {"SIRANO", 2},
                              {"BARKOD", Barcode(500000000 + c.id)},
                              {"BIRIMID", c.unit2},
                              {"BARKODTIPI", 0},
                              {"VARSAYILAN", 0}});
  }
  // About one card in twenty gets a MEDIA row whose content is the 8-byte PNG signature followed
  // by the card code; the explicit length 8 takes exactly those bytes.
  if (rng.Percent(5)) {
    g.w.Insert("MEDIA", {{"ID", g.w.NextId("MEDIA")},
                         {"BOLUMID", section::kStock},
                         {"KARTID", c.id},
                         {"SUBTIP", 0},
                         {"SIRANO", 1},
                         {"ADI", "ÜRÜN RESMİ"},
                         {"DOSYAADI", c.code + ".png"},
                         {"ICERIK", db::Bytes{std::string("\x89PNG\r\n\x1a\n", 8) + c.code}}});
  }
}

}  // namespace

// Stock cards come first, then services, then equivalents; variants take the STOK IDs straight
// after their main card.
void WriteStockCards(Gen& g) {
  Rng rng = g.Rng(6);
  const auto& units = g.Group(kUnit);
  // The unit group needs at least five entries: units[4] is the box unit, and the unit draw
  // reaches up to units[3].
  const int boxUnit = units[4];
  const int n = g.Count(400);
  int number = 0;
  // The movements need two active cards without variants at least (one of them stays aside as
  // the card sold below zero): a tiny scale goes on until it has them.
  int plain = 0;
  // g.r.stock also counts variants, so the size is checked only between main cards and may end
  // above n.
  while (static_cast<int>(g.r.stock.size()) < n || plain < 2) {
    StockCard c;
    c.id = g.w.NextId("STOK");
    c.kind = 'S';
    c.code = Code("ST", ++number);
    c.name = names::Pick(rng, names::kProducts) + " " + names::Pick(rng, names::kQualities) + " " +
             std::to_string(rng.Between(1, 20) * 50) + (rng.Percent(50) ? " GR" : " ML");
    // 0 to 6, seven draws in ten, give units[0]; 7, 8 and 9 give units[1], units[2] and units[3].
    const int kindOfUnit = rng.Between(0, 9);
    c.unit = units[kindOfUnit < 7 ? 0 : static_cast<size_t>(kindOfUnit - 6)];
    // VAT entry 3 for 80% of cards, otherwise entry 1 or 2, so at least four VAT entries are
    // needed.
    const Vat& vat = g.r.vats[static_cast<size_t>(rng.Percent(80) ? 3 : rng.Between(1, 2))];
    c.vat = vat.id;
    c.vatPercent = vat.percent;
    // Buy price from 500 to 200099 cents; the sell price is 125% to 160% of it, truncated: 1000
    // cents at 137 gives 1370.
    c.buyCents = rng.Between(5, 2000) * 100 + rng.Between(0, 99);
    c.sellCents = c.buyCents * rng.Between(125, 160) / 100;
    c.active = rng.Percent(95);
    // Serial tracking only for active cards in the base unit, and serial cards never get a second
    // unit or excise.
    c.serial = c.active && c.unit == units[0] && rng.Percent(4);
    if (!c.serial && c.unit == units[0] && rng.Percent(40)) {
      c.unit2 = boxUnit;
      c.unit2Factor = rng.Percent(50) ? 12000 : 24000;
    }
    if (!c.serial && rng.Percent(3)) c.excise = rng.Pick(g.r.excise);
    // Variants only for active cards with neither serial tracking nor a second unit.
    c.hasVariants = c.active && !c.serial && c.unit2 < 0 && rng.Percent(4);
    WriteCard(g, rng, c, 0);
    g.r.stock.push_back(c);
    plain += c.active && !c.hasVariants;
    if (!c.hasVariants) continue;
    // Colour-size variants: combinations of the main card and stock cards of their own.
    const StockCard main = c;
    // v from 0 to 3 pairs colour v % 2 with size 1 + v / 2: (0,1), (1,1), (0,2), (1,2); the names
    // use kColours and kSizes by the same indices, so they must list entries in the same order as
    // the groups.
    for (int v = 0; v < 4; ++v) {
      const int colour = g.Group(kColour)[static_cast<size_t>(v % 2)];
      const int size = g.Group(kSize)[static_cast<size_t>(1 + v / 2)];
      g.w.Insert("STK_KOMBINI", {{"ID", g.w.NextId("STK_KOMBINI")},
                                 {"STOKID", main.id},
                                 {"BOYUT01ID", colour},
                                 {"BOYUT02ID", size},
                                 {"BOYUT03ID", -1},
                                 {"SIRANO", v + 1},
                                 {"DURUM", 1}});
      // Each variant takes a fresh ID, a code such as "ST00012-1", the main card as owner and tip
      // 7, and has no variants of its own.
      StockCard var = main;
      var.id = g.w.NextId("STOK");
      var.code = main.code + "-" + std::to_string(v + 1);
      var.name = main.name + " " + names::kColours[static_cast<size_t>(v % 2)] + " " +
                 names::kSizes[static_cast<size_t>(1 + v / 2)];
      var.owner = main.id;
      var.hasVariants = false;
      WriteCard(g, rng, var, 7);
      g.r.stock.push_back(var);
    }
  }
  const int services = g.Count(30);
  for (int i = 1; i <= services; ++i) {
    StockCard c;
    c.id = g.w.NextId("STOK");
    c.kind = 'H';
    c.code = Code("HZ", i);
    // Names cycle through kServices, and once they repeat a number is added: with 20 names,
    // service 21 gets the first name plus " 21".
    c.name = std::string(names::kServices[static_cast<size_t>(i - 1) % names::kServices.size()]) +
             (i > static_cast<int>(names::kServices.size()) ? " " + std::to_string(i) : "");
    c.unit = units[0];
    c.vat = g.r.vats.back().id;
    c.vatPercent = g.r.vats.back().percent;
    c.buyCents = rng.Between(50, 5000) * 100;
    c.sellCents = c.buyCents * 2;
    // Every tenth service is inactive.
    c.active = i % 10 != 0;
    WriteCard(g, rng, c, 0);
    g.r.services.push_back(c);
  }
  // Equivalents: cards that may be sold in place of others.
  const int pairs = g.Count(20);
  // A draw of the same card twice is skipped without a retry, so fewer rows than pairs may be
  // written, and the same pair can appear twice.
  for (int i = 0; i < pairs; ++i) {
    const StockCard& a = rng.Pick(g.r.stock);
    const StockCard& b = rng.Pick(g.r.stock);
    if (a.id == b.id) continue;
    g.w.Insert("STK_MUADIL", {{"ID", g.w.NextId("STK_MUADIL")},
                              {"MAINSTOKID", a.id},
                              {"SUBSTOKID", b.id},
                              {"ACIKLAMA", "MUADİL ÜRÜN"}});
  }
}

void WriteStockPrices(Gen& g) {
  Rng rng = g.Rng(7);
  const auto& priceNames = g.Group(kPriceName);  // retail, wholesale, dealer, purchase
  const db::Date from = g.PeriodStart();
  // Writes one STK_FIYAT row valid from the period start; only type 1 with the first price name is
  // flagged VAT-inclusive, and a price tied to an account takes plans[1] when plans exist.
  auto price = [&](const StockCard& c, int tip, int name, int cashNo, int64_t cents, int currency,
                   int account) {
    g.w.Insert("STK_FIYAT", {{"ID", g.w.NextId("STK_FIYAT")},
                             {"STOKID", c.id},
                             {"BOLUMID", section::kStock},
                             {"TIP", tip},
                             {"ADIID", name},
                             {"KASAFIYATNO", cashNo},
                             {"BIRIMID", c.unit},
                             {"FIYAT", Money(cents)},
                             {"DOVIZID", currency},
                             {"KDVDAHIL", tip == 1 && name == priceNames[0] ? 1 : 0},
                             {"ISKONTOORANI", Rate(0)},
                             {"BASTARIH", from},
                             {"CARIID", account},
                             {"GRUPID", -1},
                             {"OTPLANID", account >= 0 && !g.r.plans.empty() ? g.r.plans[1] : -1},
                             {"OZELGRUP1", -1},
                             {"SATSOZLESMEID", -1}});
  };
  int row = 0;
  for (const StockCard& c : g.r.stock) {
    ++row;
    // The retail price adds VAT: 1000 cents at 20% gives 1200.
    price(c, 1, priceNames[0], 0, c.sellCents * (100 + c.vatPercent) / 100, g.r.tl.id, -1);
    price(c, 0, priceNames[3], 0, c.buyCents, g.r.tl.id, -1);
    // Half the cards get a wholesale price at 90% of the sell price.
    if (rng.Percent(50)) price(c, 1, priceNames[1], 0, c.sellCents * 9 / 10, g.r.tl.id, -1);
    // A register price has no price name (-1) and register price number 1.
    if (rng.Percent(20)) price(c, 1, -1, 1, c.sellCents, g.r.tl.id, -1);  // cash register
    if (rng.Percent(5)) {
      // The dealer price is in USD for one random account, converted at the first daily USD rate:
      // 10000 cents at a rate of 2000000 gives 5000.
      price(c, 1, priceNames[2], 0, MulDiv(c.sellCents, 1000000, g.r.usd.daily.front()), g.r.usd.id,
            rng.Pick(g.r.accounts).id);
    }
    // Rows no transfer takes: a price name together with a register price number, and
    // neither of the two.
    if (row == 3) price(c, 1, priceNames[1], 2, c.sellCents, g.r.tl.id, -1);
    // row counts from 1, so these extra rows go to the third and fourth stock cards only.
    if (row == 4) price(c, 1, -1, 0, c.sellCents, g.r.tl.id, -1);
  }
  // Services get only the retail price, at their sell price.
  for (const StockCard& c : g.r.services) price(c, 1, priceNames[0], 0, c.sellCents, g.r.tl.id, -1);
}

}  // namespace devir::demo
