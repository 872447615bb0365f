// The small-business ledger of a demo company: its income and expense account cards with their
// declaration lines, and a year of entries (the period-start inventory an earlier transfer
// wrote, purchases, sales and returns, and for some companies the period-end inventory).
// The monthly totals are summed from the entries by the database (see totals.cpp).
#include <algorithm>

#include "demo/generator.h"
#include "demo/postings.h"

namespace devir::demo {

namespace ledger {
// Entry types (ISLDEFTER.TIP).
inline constexpr int kExpense = 1, kIncome = 2, kPeriodStart = 12, kPeriodEnd = 13;
}  // namespace ledger

// Card type is the digit before each name in the table. Type 0 cards get stock movements with
// quantities. Every other type gets one amount per month. Inventory entries take types 12 and 13,
// which are above both expense (1) and income (2), so a single `>= kPeriodStart` test separates
// them from trade entries.
void WriteLedgerBook(Gen& g) {
  Rng rng = g.Rng(13);
  const char* cards[][2] = {{"0", "TİCARİ MAL ALIŞLARI"}, {"0", "HAMMADDE"},
                            {"1", "HİZMET GELİRLERİ"},    {"2", "KİRA GİDERİ"},
                            {"2", "ENERJİ GİDERLERİ"},    {"3", "FAİZ GELİRLERİ"}};
  struct Card {
    int id, tip, vat;
  };
  std::vector<Card> list;
  // At least six cards, so every template row is used at least once.
  const int n = std::max<int>(6, g.Count(10));
  for (int i = 0; i < n; ++i) {
    // Templates repeat in a cycle, and names from the seventh card on get the index appended to
    // stay distinct. For example, i = 7 gives "HAMMADDE 7".
    const auto& def = cards[i % 6];
    const int id = g.w.NextId("ISLDEF_HIZMAS");
    // Turns the digit character into its number, e.g. '2' - '0' = 2.
    const int tip = def[0][0] - '0';
    // Odd cards take the VAT row at index 3 and even cards the one at index 2.
    const Vat& vat = g.r.vats[static_cast<size_t>(i % 2 ? 3 : 2)];
    g.w.Insert("ISLDEF_HIZMAS",
               {{"ID", id},
                {"KOD", DocNumber("IH", i + 1)},
                {"ADI", std::string(def[1]) + (i >= 6 ? " " + std::to_string(i) : "")},
                {"TIP", tip},
                {"DURUM", 1},
                {"BIRIMID", g.Group(kUnit)[0]},
                {"KDVID", vat.id},
                {"OZELGRUP1", -1},
                {"YETKIKODID", -1}});
    Audit(g, 1023, id, g.PeriodStart().AddDays(-200));
    // The VAT percent is kept with the card because `entry` computes each line's VAT from it.
    list.push_back({id, tip, vat.percent});
    g.r.ledgerCards.push_back(id);
    // Each card gets exactly one declaration line, coded "ID-1", "ID-2" and so on in card order.
    // It carries the template name without the index suffix.
    g.w.Insert("MUH_BEYANNAME_TANIMI", {{"ID", g.w.NextId("MUH_BEYANNAME_TANIMI")},
                                        {"DEFTERTURU", 1},
                                        {"BEYANNAMETIPI", 3},
                                        {"SATIRKODU", "ID-" + std::to_string(i + 1)},
                                        {"SATIRADI", def[1]},
                                        {"KARTID", id},
                                        {"BA", tip == 0 || tip == 2 ? 0 : 1},
                                        {"ORAN", Rate(1000000)}});
  }

  // One counter shared by all entries of all cards. It numbers KAYITNO from 1 and also forms the
  // invoice number.
  int number = 0;
  // Goods cards put the value into EMTIA and other cards into GELIR_GIDER. VAT is value × percent
  // / 100: at 20 percent, 80000 gives 16000 and a total of 96000. Inventory entries carry no VAT,
  // rate 0 and the fixed number "ENVANTER".
  auto entry = [&](const Card& c, int tip, const db::Date& date, int64_t qty, int64_t value,
                   bool returned) {
    const bool goods = c.tip == 0;
    const int64_t vat = tip >= ledger::kPeriodStart ? 0 : MulDiv(value, c.vat, 100);
    g.w.Insert("ISLDEFTER",
               {{"ID", g.w.NextId("ISLDEFTER")},
                {"OWN_BOLUMID", -1},
                {"OWN_FISTIP", -1},
                {"OWNERID", -1},
                {"TIP", tip},
                {"KAYITNO", ++number},
                {"KARTID", c.id},
                {"TARIH", date},
                {"FATNO", tip >= ledger::kPeriodStart ? "ENVANTER" : DocNumber("IF", number)},
                {"ISFATIADE", returned ? 1 : 0},
                {"ODEMETIPI", rng.Between(0, 1)},
                {"MIKTAR", Quantity(qty)},
                {"KDVDURUM", 0},
                {"KDVORANI", Percent(tip >= ledger::kPeriodStart ? 0 : c.vat * 100)},
                {"GELIR_GIDER", Money(goods ? 0 : value)},
                {"EMTIA", Money(goods ? value : 0)},
                {"KDVTUTAR", Money(vat)},
                {"TOPLAMTUTAR", Money(value + vat)},
                {"ACIKLAMA", tip == ledger::kPeriodStart ? "DEVİR İŞLEMİ" : ""},
                {"OZELGRUP1", -1},
                {"OZELGRUP2", -1}});
  };
  for (const Card& c : list) {
    if (c.tip != 0) continue;
    // Stock of goods the period started with, bought and sold during the year.
    int64_t left = rng.Between(20, 200) * 1000;
    // Quantities are in thousandths. A stock of 50000 is 50 units, valued at 50 × 4000 = 200000 at
    // the purchase price.
    entry(c, ledger::kPeriodStart, g.PeriodStart(), left, left / 1000 * 4000, false);
    const int moves = g.Count(12);
    for (int k = 0; k < moves; ++k) {
      // The day offset can run up to 20 past DaysInYear().
      const db::Date date = g.Day(rng.Between(0, g.DaysInYear() + 20));
      const bool buy = rng.Percent(50);
      const int64_t qty = rng.Between(1, 40) * 1000;
      // A sale larger than the stock on hand is dropped, so `left` never goes negative. A dropped
      // move still counts toward `moves`.
      if (!buy && qty > left) continue;
      left += buy ? qty : -qty;
      entry(c, buy ? ledger::kExpense : ledger::kIncome, date, qty,
            qty / 1000 * (buy ? 4000 : 5500), false);
      if (!buy && rng.Percent(15)) {  // part of a sale comes back
        // A return takes back one unit at the sale price three days later, as an income entry
        // flagged as returned, and puts that unit back in stock.
        entry(c, ledger::kIncome, date.AddDays(3), 1000, 5500, true);
        left += 1000;
      }
    }
    if (g.periodEndInventory) {
      // Closing stock is whatever `left` holds after all moves, valued at the purchase price of
      // 4000 per unit.
      entry(c, ledger::kPeriodEnd, db::Date{g.year, 12, 31}, left, left / 1000 * 4000, false);
    }
  }
  for (const Card& c : list) {
    if (c.tip == 0) continue;
    // Thirteen months: index 13 is January of the next year, so that month gets an entry too.
    for (int month = 1; month <= 13; ++month) {
      const db::Date date{g.year + (month - 1) / 12, (month - 1) % 12 + 1, 10};
      // Amounts run from 50000 to 800000 in steps of 10000, with quantity 0.
      entry(c, c.tip == 3 || c.tip == 1 ? ledger::kIncome : ledger::kExpense, date, 0,
            rng.Between(5, 80) * 10000, false);
    }
  }
}

}  // namespace devir::demo
