// Cash and bank movements of the demo's year: opening balances of 1 January, collections from
// customers and payments to suppliers in each box's and account's currency (the first bank
// account in two branches), expenses and bank charges, and credit-card collections at the POS,
// moved to the bank account thirty days later (those of late December only in January, some not
// yet at all).
#include <map>

#include "demo/postings.h"

namespace devir::demo {
namespace {

// A cash box or a bank account as the card of a voucher, with the table of its movements.
struct Holder {
  // section is written as each movement's OWN_BOLUMID; table and key name the movement table and
  // the column that holds id.
  int section;
  const char* table;
  const char* key;
  int id;
  std::string name;
  int currency, branch, account;
};

// Cash boxes move in KASA_HAREKET under KASAID and are named by their box name.
Holder HolderOf(const CashBox& b) {
  return {section::kCashVouchers,
          "KASA_HAREKET",
          "KASAID",
          b.id,
          b.name,
          b.currency,
          b.branch,
          b.account};
}

// Bank accounts move in BANKA_HAREKET under HESAPID and are named by their bank.
Holder HolderOf(const BankAccount& b) {
  return {section::kBankVouchers,
          "BANKA_HAREKET",
          "HESAPID",
          b.id,
          b.bank,
          b.currency,
          b.branch,
          b.account};
}

// Carries the generator and one random stream through all movements and tracks each cash box's
// balance, so payments and expenses are made only when the box holds enough; bank balances are not
// tracked.
struct Treasury {
  Gen& g;
  Rng& rng;
  // Receipts (side 0) add and payments subtract, opening movements included.
  std::map<int, int64_t> cash;  // box -> balance in its currency

  // Prefers a box in the account's currency and branch, else the first box in that currency;
  // nullptr when none matches, and callers then skip the movement.
  const CashBox* BoxFor(const CurrentAccount& a) {
    const CashBox* any = nullptr;
    for (const CashBox& b : g.r.cashBoxes) {
      if (b.currency != a.currency) continue;
      if (b.branch == a.branch) return &b;
      if (!any) any = &b;
    }
    return any;
  }
  // Picks at random among active accounts in the currency; rng is drawn only when one fits.
  const BankAccount* BankFor(int currency) {
    std::vector<const BankAccount*> fits;
    for (const BankAccount& b : g.r.bankAccounts) {
      if (b.currency == currency) fits.push_back(&b);
    }
    return fits.empty()
               ? nullptr
               : fits[static_cast<size_t>(rng.Between(0, static_cast<int>(fits.size()) - 1))];
  }

  // A cash or bank voucher with its movement and, with an account, its current movement.
  void Move(const Holder& h, const db::Date& date, int type, int side, int64_t amount,
            const CurrentAccount* a, int account, const std::string& text, int id = -1) {
    // A caller may pass an id reserved earlier, as the card collection does for its POS transfer.
    if (id < 0) id = g.w.NextId("CARI_FIS");
    // The amount is in the holder's currency; local is that amount at the day's rate.
    const int64_t rateLocal = g.RateOn(h.currency, date);
    const int64_t local = LocalOf(amount, rateLocal);
    // Type 10 is the opening movement and gets no accounting voucher (-1); others post two lines:
    // a receipt (side 0) debits the holder's account and credits the other, a payment the reverse.
    const int accounting =
        type == 10
            ? -1
            : PostAccounting(
                  g, date, side == 0 ? doc::kReceiptVoucher : doc::kPaymentVoucher,
                  {h.section, type, id}, h.branch,
                  side == 0
                      ? std::vector<Posting>{{h.account, local, 0, ""}, {account, 0, local, ""}}
                      : std::vector<Posting>{{account, local, 0, ""}, {h.account, 0, local, ""}},
                  text);
    Voucher v;
    v.id = id;
    v.section = h.section;
    v.type = type;
    v.date = date;
    v.card = h.id;
    v.cardName = h.name;
    v.amount = amount;
    v.currency = h.currency;
    v.other = a;
    // The current account moves by the same amount in the holder's currency, 0 when there is none.
    v.otherAmount = a ? amount : 0;
    v.otherCurrency = h.currency;
    v.accounting = accounting;
    v.branch = h.branch;
    v.note = text;
    WriteVoucher(g, v);
    // EVRAKNO is DEVİR-<id> for openings; RAPOR_TUTAR is local * 1000000 / the report rate, e.g. a
    // rate of 2000000 halves the local amount.
    g.w.Insert(h.table,
               {{"ID", g.w.NextId(h.table)},
                {"OWN_BOLUMID", h.section},
                {"FISTIPI", type},
                {"OWNERID", id},
                {h.key, h.id},
                {"EVRAKNO", type == 10 ? "DEVİR-" + std::to_string(id) : DocNumber("CF", id)},
                {"ISLEMTARIHI", date},
                {"ISLEMTIPI", side},
                {"TUTAR", Money(amount)},
                {"DOVIZID", h.currency},
                {"KUR_YEREL", Rate(rateLocal)},
                {"YEREL_TUTAR", Money(local)},
                {"KUR_RAPOR", Rate(g.ReportRateOn(date))},
                {"RAPOR_TUTAR", Money(MulDiv(local, 1000000, g.ReportRateOn(date)))},
                {"IZAH", text},
                {"OZELGRUP1", -1},
                {"SUBEID", h.branch},
                {"YETKIKODID", -1}});
    // Only cash boxes keep a running balance here.
    if (h.section == section::kCashVouchers) cash[h.id] += side == 0 ? amount : -amount;
    // Openings add their local amount to the holder's ledger account in g.r.opening, which the
    // accounting opening voucher reads.
    if (type == 10) g.r.opening[h.account] += local;
    if (a) {
      // A receipt books the current account with direction 1 and a payment with 0.
      BookCurrent(g, *a, h.section, type, id, date, side == 0 ? 1 : 0, amount, h.branch, text);
    }
  }

  // TL amounts run from 500.00 to 30000.99 in hundredths; other currencies get whole amounts from
  // 50 to 2000.
  int64_t AmountFor(int currency) {
    return currency == g.r.tl.id ? rng.Between(500, 30000) * 100 + rng.Between(0, 99)
                                 : rng.Between(50, 2000) * 100;
  }
};

}  // namespace

// Order matters for the random stream and the balances: openings first so that boxes can pay, then
// every day's movements, then the multi-account vouchers.
void WriteCashAndBankMovements(Gen& g) {
  Rng rng = g.Rng(23);
  Treasury m{g, rng, {}};
  const Ledger& l = g.r.ledger;
  const db::Date start = g.PeriodStart();
  // Boxes open with three typical amounts, bank accounts with twenty.
  for (const CashBox& box : g.r.cashBoxes) {
    m.Move(HolderOf(box), start, 10, 0, m.AmountFor(box.currency) * 3, nullptr, -1, "Devir İşlemi");
  }
  for (const BankAccount& bank : g.r.bankAccounts) {
    m.Move(HolderOf(bank), start, 10, 0, m.AmountFor(bank.currency) * 20, nullptr, -1,
           "Devir İşlemi");
  }
  // The first POS account takes every card collection; without one, none are made.
  const BankAccount* pos = nullptr;
  for (const BankAccount& b : g.r.bankAccounts) {
    if (b.pos && !pos) pos = &b;
  }
  // Days run from 1 to DaysInYear() + 30, past the end of the year, so December's POS transfers
  // can still fall within the data.
  const int days = g.DaysInYear() + 31;
  const int collections = g.Count(150), payments = g.Count(60), expenses = g.Count(50),
            incoming = g.Count(150), outgoing = g.Count(100), charges = g.Count(12),
            cards = g.Count(40);
  for (int day = 1; day < days; ++day) {
    const db::Date date = g.Day(day);
    for (int k = PerDay(rng, collections, days); k > 0; --k) {
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      // Collections come only from customers, and only when a box in their currency exists.
      const CashBox* box = a.customer ? m.BoxFor(a) : nullptr;
      if (box)
        m.Move(HolderOf(*box), date, doc::kCollection, 0, m.AmountFor(a.currency), &a,
               a.ledgerAccount, "TAHSİLAT");
    }
    for (int k = PerDay(rng, payments, days); k > 0; --k) {
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      const CashBox* box = a.customer ? nullptr : m.BoxFor(a);
      const int64_t amount = m.AmountFor(a.currency);
      // Payments go only to non-customers, and only when the box holds the whole amount.
      if (box && m.cash[box->id] >= amount) {
        m.Move(HolderOf(*box), date, doc::kPayment, 1, amount, &a, a.ledgerAccount, "ÖDEME");
      }
    }
    for (int k = PerDay(rng, expenses, days); k > 0; --k) {
      // Expenses are drawn only from the first three active boxes.
      const CashBox& box = g.r.cashBoxes[static_cast<size_t>(rng.Between(0, 2))];
      const int64_t amount = rng.Between(50, 2000) * 100;
      if (m.cash[box.id] >= amount) {
        m.Move(HolderOf(box), date, doc::kExpense, 1, amount, nullptr, l.generalExpenses, "MASRAF");
      }
    }
    for (int k = PerDay(rng, incoming, days); k > 0; --k) {
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      const BankAccount* bank = m.BankFor(a.currency);
      if (bank && a.customer) {
        // The first account also takes transfers at the second branch every third day, so
        // that its balance lies in two branches.
        Holder h = HolderOf(*bank);
        if (bank == &g.r.bankAccounts.front() && day % 3 == 0) h.branch = g.r.branches[1];
        m.Move(h, date, doc::kIncomingTransfer, 0, m.AmountFor(a.currency) * 2, &a, a.ledgerAccount,
               "GELEN HAVALE");
      }
    }
    for (int k = PerDay(rng, outgoing, days); k > 0; --k) {
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      const BankAccount* bank = m.BankFor(a.currency);
      if (bank && !a.customer) {
        m.Move(HolderOf(*bank), date, doc::kOutgoingTransfer, 1, m.AmountFor(a.currency) * 2, &a,
               a.ledgerAccount, "GİDEN HAVALE");
      }
    }
    for (int k = PerDay(rng, charges, days); k > 0; --k) {
      const BankAccount& bank = rng.Pick(g.r.bankAccounts);
      m.Move(HolderOf(bank), date, doc::kBankCharge, 1, rng.Between(5, 200) * 100, nullptr,
             l.bankCharges, "BANKA MASRAFI");
    }
    // The loop ends at once when there is no POS account.
    for (int k = PerDay(rng, cards, days); k > 0 && pos; --k) {
      // A card collection waits at the POS until it is moved to the bank thirty days later;
      // a few are still waiting when the data ends.
      const CurrentAccount& a = rng.Pick(g.r.accounts);
      // Drawn accounts that are not TL customers are skipped, so fewer card collections are made
      // than drawn.
      if (!a.customer || a.currency != g.r.tl.id) continue;
      const int type = rng.Percent(75) ? doc::kCardCollection : doc::kCardInstalments;
      const int64_t amount = m.AmountFor(a.currency);
      const db::Date moved = date.AddDays(30);
      // A transfer is made only when its date still falls within the generated days, and then for
      // nine in ten collections; the rest stay at the POS.
      const bool transfer = moved < g.Day(days) && rng.Percent(90);
      const int id = g.w.NextId("CARI_FIS");
      // The transfer's voucher id is reserved now so the card voucher can name it in posTransfer;
      // -1 when no transfer follows.
      const int transferId = transfer ? g.w.NextId("CARI_FIS") : -1;
      // The card collection debits POS receivables and credits the customer's ledger account.
      const int accounting = PostAccounting(
          g, date, doc::kReceiptVoucher, {section::kBankVouchers, type, id}, pos->branch,
          {{l.posReceivables, amount, 0, ""}, {a.ledgerAccount, 0, amount, ""}}, "KREDİ KARTI");
      Voucher v;
      v.id = id;
      v.section = section::kBankVouchers;
      v.type = type;
      v.date = date;
      v.card = pos->id;
      v.cardName = pos->bank;
      v.amount = amount;
      v.currency = g.r.tl.id;
      v.other = &a;
      v.otherAmount = amount;
      v.otherCurrency = g.r.tl.id;
      v.posTransfer = transferId;
      v.accounting = accounting;
      v.branch = pos->branch;
      v.note = "KREDİ KARTI TAHSİLATI";
      WriteVoucher(g, v);
      BookCurrent(g, a, section::kBankVouchers, type, id, date, 1, amount, pos->branch,
                  "KREDİ KARTI TAHSİLATI");
      if (transfer) {
        // As a receipt it debits the bank account and credits POS receivables, clearing what the
        // collection put there.
        m.Move(HolderOf(*pos), moved, doc::kPosToAccount, 0, amount, nullptr, l.posReceivables,
               "POS HESABA GEÇİŞ", transferId);
      }
    }
  }
  // Multi-account payment and collection vouchers.
  for (int i = 0; i < g.Count(5); ++i) {
    // Only voucher headers are written, all on the first active box, alternating the type by i % 2
    // and dated up to 20 days past the year's end.
    const CashBox& box = g.r.cashBoxes.front();
    g.w.Insert("CARI_COKLU_OT", {{"ID", g.w.NextId("CARI_COKLU_OT")},
                                 {"FISNO", DocNumber("CO", i + 1)},
                                 {"FISTARIH", g.Day(rng.Between(0, g.DaysInYear() + 20))},
                                 {"ISLEMTIPI", i % 2},
                                 {"KASAID", box.id},
                                 {"BANKAHESAPID", -1},
                                 {"TOPLAMTUTAR", Money(rng.Between(1000, 9000) * 100)},
                                 {"DOVIZID", g.r.tl.id},
                                 {"IZAH", "TOPLU İŞLEM"},
                                 {"SUBEID", box.branch}});
  }
}

}  // namespace devir::demo
