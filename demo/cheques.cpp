// Cheques and bonds of the demo's year. Every paper moves through positions, each move a line
// of a payroll: customer papers come into the portfolio (10) and go to the bank for clearing
// (20) or as collateral (30), are endorsed to suppliers (40), come back to the portfolio (70),
// bounce (90), are collected by hand or through clearing, or (bonds) partly collected (110);
// company papers are given out (50) and paid, or come back (60). A few papers were carried in by
// last year's transfer, some are long overdue, and one bond pays instalments of its account.
#include <algorithm>
#include <span>

#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

namespace pos {
inline constexpr int kPortfolio = 10, kClearing = 20, kCollateral = 30, kEndorsed = 40,
                     kGivenOut = 50, kCompanyReturned = 60, kBackToPortfolio = 70,
                     kDishonoured = 90, kPartlyCollected = 110, kCollectedByHand = 120,
                     kCollectedByClearing = 130, kCompanyPaid = 160;
}

struct Paper {
  int id;
  char tip;  // '0' customer cheque, '1' customer bond, '2' company cheque, '3' company bond
  const CurrentAccount* account;
  int currency;
  int64_t amount;
  db::Date received, due;
  int branch;
  bool carried = false;
  std::string bankNo;
  int position = 0;
  int64_t collected = 0;
  int lastPayroll = -1;
};

class Portfolio {
 public:
  explicit Portfolio(Gen& g) : g_(g) {}

  int Payroll(int type, const db::Date& date, const char* kind, int counter,
              const std::string& name, int64_t amount, int currency, int branch) {
    const int id = g_.w.NextId("CSB_KART");
    g_.w.Insert("CSB_KART", {{"ID", id},
                             {"BORDRONO", DocNumber("BR", id)},
                             {"FISTIP", type},
                             {"ISLEMTARIHI", date},
                             {"CARIBANKA", kind},
                             {"CARIBANKAID", counter},
                             {"CARIADI", name},
                             {"TUTAR", Money(amount)},
                             {"DOVIZID", currency},
                             {"IZAH", "BORDRO"},
                             {"SUBEID", branch}});
    return id;
  }

  // One position move of a paper on its own payroll; returns the movement's ID.
  int Move(Paper& p, int position, int type, const db::Date& date, const char* kind, int counter,
           const std::string& name, int64_t amount = -1, bool ownPayroll = true) {
    const int64_t value = amount < 0 ? p.amount : amount;
    const int payrollId =
        ownPayroll ? Payroll(type, date, kind, counter, name, value, p.currency, p.branch) : -1;
    const int64_t rateLocal = g_.RateOn(p.currency, date);
    const int id = g_.w.NextId("CSB_HAREKET");
    g_.w.Insert("CSB_HAREKET",
                {{"ID", id},
                 {"CSKARTID", p.id},
                 {"POZISYON", position},
                 {"BORDROID", payrollId},
                 {"BORDROTARIHI", date},
                 {"BORDROFISTIP", type},
                 {"OWN_BOLUMID", section::kCheques},
                 {"OWN_FISTIP", type},
                 {"TUTAR", Money(value)},
                 {"KUR_YEREL", Rate(rateLocal)},
                 {"TUTAR_YEREL", Money(LocalOf(value, rateLocal))},
                 {"KUR_RAPOR", Rate(g_.ReportRateOn(date))},
                 {"TUTAR_T_EDILECEK", Money(position == pos::kPartlyCollected ? value : 0)},
                 {"DOVIZID", p.currency},
                 {"GIRISHARID", -1},
                 {"CARIBANKA", kind},
                 {"CARIBANKAID", counter},
                 {"CARIADI", name},
                 {"IZAH", "POZİSYON " + std::to_string(position)},
                 {"SUBEID", p.branch},
                 {"GIRISSUBEID", p.branch},
                 {"YETKIKODID", -1}});
    p.position = position;
    p.lastPayroll = payrollId;
    lastMove_ = id;
    return id;
  }

  // The current movement a move raises on an account, with its open item.
  int Current(const Paper& p, const CurrentAccount& a, int type, const db::Date& date, int side,
              int line, bool matchable = true) {
    CurrentMove m;
    m.section = section::kCheques;
    m.type = type;
    m.owner = p.lastPayroll;
    m.account = &a;
    m.docNo = DocNumber("BR", p.lastPayroll);
    m.note = p.tip == '0' || p.tip == '2' ? "ÇEK" : "SENET";
    m.date = date;
    m.side = side;
    m.amount = p.amount;
    m.currency = p.currency;
    m.branch = p.branch;
    m.due = p.due;
    m.itemLine = line;
    m.matchable = matchable;
    BookCurrent(g_, m);
    return static_cast<int>(g_.r.items.size()) - 1;
  }

  void Post(const db::Date& date, int debit, int credit, int64_t local, int owner,
            const char* text) {
    PostAccounting(g_, date, doc::kJournalVoucher, {section::kCheques, 0, owner},
                   g_.r.branches.front(), {{debit, local, 0, ""}, {credit, 0, local, ""}}, text);
  }

  void Card(const Paper& p) {
    const int64_t rateLocal = g_.RateOn(p.currency, p.received);
    const bool company = p.tip >= '2';
    g_.w.Insert("CSKART",
                {{"ID", p.id},
                 {"TIP", std::string(1, p.tip)},
                 {"PORTFOYNO", DocNumber(company ? "FP" : "MP", p.id)},
                 {"POZISYON", p.position},
                 {"SERINO", "S" + std::to_string(p.id)},
                 {"CEKNO", std::to_string(1000000 + p.id)},
                 {"BANKAADI", p.tip == '0' || p.tip == '2'
                                  ? names::kBanks[static_cast<size_t>(p.id) % names::kBanks.size()]
                                  : ""},
                 {"BANKASUBE", "MERKEZ"},
                 {"HESAPNO", p.bankNo},
                 {"BORCLU", company ? "DEMO TİCARET A.Ş." : p.account->name},
                 {"KESIDEYERI", "İSTANBUL"},
                 {"KESIDETARIHI", p.received},
                 {"VADETARIHI", p.due},
                 {"TUTAR", Money(p.amount)},
                 {"DOVIZID", p.currency},
                 {"KUR_YEREL", Rate(rateLocal)},
                 {"TUTAR_YEREL", Money(LocalOf(p.amount, rateLocal))},
                 {"KUR_RAPOR", Rate(g_.ReportRateOn(p.received))},
                 {"TUTAR_KALAN", Money(p.amount - p.collected)},
                 {"TUTAR_T_EDILEN", Money(p.collected)},
                 {"DEVIR", p.carried ? 1 : 0},
                 {"DEVIRTARIHI", p.carried ? db::Value(g_.PeriodStart()) : db::Value()},
                 {"CARIID", p.account->id},
                 {"CARIADI", p.account->name},
                 {"OZELGRUP1", -1},
                 {"SUBEID", p.branch},
                 {"YETKIKODID", -1}});
  }

  int LastMove() const { return lastMove_; }

 private:
  Gen& g_;
  int lastMove_ = -1;
};

const CurrentAccount& AccountOf(Gen& g, Rng& rng, bool customer) {
  for (;;) {
    const CurrentAccount& a = rng.Pick(g.r.accounts);
    if (a.customer == customer && a.active && a.currency != g.r.eur.id) return a;
  }
}

// Where a customer paper ends up. The first papers of each kind take a fixed fate, so that every
// case a transfer tells apart is there at any seed; the rest take one at random.
enum class Fate {
  kRandom,
  kStay,                // in the portfolio at the transfer date
  kClearing,            // at the bank for clearing
  kCollateral,          // at the bank as collateral
  kEndorse,             // endorsed to a supplier
  kBack,                // back from the bank into the portfolio
  kBounce,              // bounced, back in the portfolio
  kClearingCollected,   // collected through clearing before the transfer date
  kHandCollected,       // collected by hand before the transfer date
  kEndorsedOverdue99,   // endorsed, due 99 days before the transfer date
  kEndorsedOverdue101,  // endorsed, due 101 days before the transfer date
  kClearingAfterDate,   // in the portfolio at the transfer date, to clearing after it
  kPartial,             // a bond partly collected, something left
  kPartialInFull,       // a bond collected in full in parts
};

// Papers 0 and 1 are overdue by 1001 and 999 days; paper 2 came in with last year's transfer;
// bond 3 pays instalments.
Fate FixedFate(char tip, int index) {
  static constexpr Fate kCheques[] = {Fate::kStay,
                                      Fate::kStay,
                                      Fate::kStay,
                                      Fate::kStay,
                                      Fate::kClearing,
                                      Fate::kCollateral,
                                      Fate::kEndorse,
                                      Fate::kBack,
                                      Fate::kBounce,
                                      Fate::kClearingCollected,
                                      Fate::kHandCollected,
                                      Fate::kEndorsedOverdue99,
                                      Fate::kEndorsedOverdue101,
                                      Fate::kClearingAfterDate};
  static constexpr Fate kBonds[] = {Fate::kStay,    Fate::kStay,     Fate::kStay,
                                    Fate::kStay,    Fate::kPartial,  Fate::kPartialInFull,
                                    Fate::kEndorse, Fate::kClearing, Fate::kCollateral,
                                    Fate::kBack,    Fate::kBounce,   Fate::kHandCollected};
  const auto& fixed = tip == '1' ? std::span<const Fate>(kBonds) : std::span<const Fate>(kCheques);
  return static_cast<size_t>(index) < fixed.size() ? fixed[static_cast<size_t>(index)]
                                                   : Fate::kRandom;
}

Fate RandomFate(Rng& rng, bool bond) {
  const int fate = rng.Between(0, 99);
  if (bond && fate < 25) return fate < 5 ? Fate::kPartialInFull : Fate::kPartial;
  if (fate < 40) return Fate::kStay;
  if (fate < 55) return Fate::kClearing;
  if (fate < 65) return Fate::kCollateral;
  if (fate < 78) return Fate::kEndorse;
  if (fate < 86) return Fate::kBack;
  if (fate < 93) return Fate::kBounce;
  return Fate::kHandCollected;
}

// The papers of the closing period: customers' cheques and bonds in every position, and the
// company's own.
class PaperWriter {
 public:
  explicit PaperWriter(Gen& g)
      : g(g),
        rng(g.Rng(24)),
        pf(g),
        l(g.r.ledger),
        d(g.TransferDate()),
        last(g.DaysInYear() + 25),
        bank(g.r.bankAccounts.front()),
        box(g.r.cashBoxes.front()) {}

  void CustomerPaper(char tip, int index) {
    Paper p;
    p.id = g.w.NextId("CSKART");
    p.tip = tip;
    p.account = &AccountOf(g, rng, true);
    p.currency = p.account->currency;
    p.amount =
        p.currency == g.r.tl.id ? rng.Between(1000, 50000) * 100 : rng.Between(100, 3000) * 100;
    p.branch = p.account->branch;
    const bool bond = tip == '1';
    const Fate fixed = FixedFate(tip, index);
    Dates(p, fixed, index);
    const int64_t local = LocalOf(p.amount, g.RateOn(p.currency, p.received));
    if (p.carried) {
      pf.Move(p, pos::kPortfolio, 0, g.PeriodStart(), "C", p.account->id, p.account->name, -1,
              false);
      g.r.opening[bond ? l.notesIn : l.chequesIn] += local;
    } else if (Receive(p, bond, index, local)) {
      pf.Card(p);
      return;
    }
    if (index < 2) {  // the overdue ones stay in the portfolio
      pf.Card(p);
      return;
    }
    const Fate fate = fixed == Fate::kRandom ? RandomFate(rng, bond) : fixed;
    Play(p, fate, bond, local);
    pf.Card(p);
  }

  // Company papers: given to suppliers, drawn on one of our bank accounts (one on an account
  // number the company does not have), paid when due; one comes back from its supplier.
  void CompanyPaper(int i) {
    Paper p;
    p.id = g.w.NextId("CSKART");
    p.tip = i < g.Count(15) ? '2' : '3';
    p.account = &AccountOf(g, rng, false);
    p.currency = g.r.tl.id;
    p.amount = rng.Between(1000, 40000) * 100;
    p.branch = p.account->branch;
    p.received = g.Day(rng.Between(0, last - 20));
    p.due = p.received.AddDays(rng.Between(20, 120));
    p.bankNo = i == 1 ? "99999999" : bank.number;
    const bool returned = i == 2;
    if (returned) {
      p.received = g.Day(rng.Between(30, 200));
      p.due = d.AddDays(30);
    }
    const int64_t local = LocalOf(p.amount, 1000000);
    const int line = pf.Move(p, pos::kGivenOut, doc::kCompanyPaperOut, p.received, "C",
                             p.account->id, p.account->name);
    if (p.account->currency == p.currency)
      pf.Current(p, *p.account, doc::kCompanyPaperOut, p.received, 0, line);
    pf.Post(p.received, p.account->ledgerAccount, p.tip == '2' ? l.chequesOut : l.notesOut, local,
            p.lastPayroll, "FİRMA ÇEKİ/SENEDİ");
    if (returned) {
      // The supplier gives the cheque back: it is out of play, its account is credited again.
      const int back = pf.Move(p, pos::kCompanyReturned, doc::kCompanyPaperBack,
                               p.received.AddDays(15), "C", p.account->id, p.account->name);
      if (p.account->currency == p.currency)
        pf.Current(p, *p.account, doc::kCompanyPaperBack, p.received.AddDays(15), 1, back);
      pf.Post(p.received.AddDays(15), p.tip == '2' ? l.chequesOut : l.notesOut,
              p.account->ledgerAccount, local, p.lastPayroll, "FİRMA ÇEKİ İADESİ");
    } else if (p.due < d && rng.Percent(80)) {
      pf.Move(p, pos::kCompanyPaid, doc::kCompanyPaperPaid, p.due, "B", bank.id, bank.bank);
      p.collected = p.amount;
      pf.Post(p.due, p.tip == '2' ? l.chequesOut : l.notesOut, bank.account, local, p.lastPayroll,
              "FİRMA ÇEKİ ÖDEMESİ");
    }
    pf.Card(p);
  }

 private:
  // What happens to a customer's paper after it came in: collected, sent to the bank, endorsed,
  // bounced, or staying.
  void Play(Paper& p, Fate fate, bool bond, int64_t local) {
    // A paper brought in by last year's transfer moves on only after the period began.
    const db::Date sent = (p.carried ? g.PeriodStart() : p.received).AddDays(5);
    const bool dueBefore = p.due < d;
    auto endorse = [&] {
      const CurrentAccount& supplier = AccountOf(g, rng, false);
      const int line = pf.Move(p, pos::kEndorsed, doc::kEndorse, sent.AddDays(2), "C", supplier.id,
                               supplier.name);
      if (supplier.currency == p.currency)
        pf.Current(p, supplier, doc::kEndorse, sent.AddDays(2), 0, line);
      pf.Post(sent.AddDays(2), supplier.ledgerAccount, bond ? l.notesIn : l.chequesIn, local,
              p.lastPayroll, "CİRO");
    };
    auto collectByHand = [&] {
      pf.Move(p, pos::kCollectedByHand, doc::kCollect, p.due, "K", box.id, box.name);
      p.collected = p.amount;
      pf.Post(p.due, box.account, bond ? l.notesIn : l.chequesIn, local, p.lastPayroll,
              "ELDEN TAHSİL");
    };
    switch (fate) {
      case Fate::kPartial:
      case Fate::kPartialInFull: {
        // Partly collected, some to the last kuruş.
        const bool full = fate == Fate::kPartialInFull;
        const int parts = full ? 2 : rng.Between(1, 2);
        for (int k = 0; k < parts; ++k) {
          const int64_t part = full && k + 1 == parts ? p.amount - p.collected : p.amount / 4;
          pf.Move(p, pos::kPartlyCollected, doc::kPartialCollection,
                  p.received.AddDays(10 + 10 * k), "K", box.id, box.name, part);
          p.collected += part;
          pf.Post(p.received.AddDays(10 + 10 * k), box.account, l.notesIn,
                  LocalOf(part, g.RateOn(p.currency, p.received)), p.lastPayroll, "KISMİ TAHSİLAT");
        }
        break;
      }
      case Fate::kStay:
        break;
      case Fate::kClearing:
      case Fate::kClearingCollected:
        pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
        if (dueBefore) {
          pf.Move(p, pos::kCollectedByClearing, doc::kClearingCollect, p.due, "B", bank.id,
                  bank.bank);
          p.collected = p.amount;
          pf.Post(p.due, bank.account, bond ? l.notesIn : l.chequesIn, local, p.lastPayroll,
                  "TAHSİL");
        }
        break;
      case Fate::kCollateral:
        pf.Move(p, pos::kCollateral, doc::kToCollateral, sent, "B", bank.id, bank.bank);
        break;
      case Fate::kEndorse:
      case Fate::kEndorsedOverdue99:
      case Fate::kEndorsedOverdue101:
        endorse();
        break;
      case Fate::kBack:
        pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
        pf.Move(p, pos::kBackToPortfolio, doc::kBackToPortfolio, sent.AddDays(4), "B", bank.id,
                bank.bank);
        break;
      case Fate::kBounce:
        pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
        pf.Move(p, pos::kDishonoured, doc::kDishonoured, sent.AddDays(6), "B", bank.id, bank.bank);
        break;
      case Fate::kClearingAfterDate:
        pf.Move(p, pos::kClearing, doc::kToClearing, d.AddDays(5), "B", bank.id, bank.bank);
        break;
      case Fate::kHandCollected:
        if (dueBefore) collectByHand();
        break;
      case Fate::kRandom:
        break;
    }
  }

  // When the paper came in and when it is due, as its fixed fate needs them.
  void Dates(Paper& p, Fate fixed, int index) {
    // The first three were brought in by last year's transfer, two of them long overdue.
    p.carried = index < 3;
    if (p.carried) {
      p.received = g.PeriodStart().AddDays(-rng.Between(30, 200));
      p.due = index == 0   ? d.AddDays(-1001)
              : index == 1 ? d.AddDays(-999)
                           : d.AddDays(rng.Between(10, 90));
    } else if (fixed == Fate::kRandom) {
      p.received = g.Day(rng.Between(0, last - 20));
      p.due = p.received.AddDays(rng.Between(30, 150));
    } else if (fixed == Fate::kClearingCollected || fixed == Fate::kHandCollected) {
      p.due = d.AddDays(-rng.Between(30, 100));
      p.received = p.due.AddDays(-rng.Between(60, 120));
    } else if (fixed == Fate::kEndorsedOverdue99 || fixed == Fate::kEndorsedOverdue101) {
      p.due = d.AddDays(fixed == Fate::kEndorsedOverdue99 ? -99 : -101);
      p.received = p.due.AddDays(-60);
    } else if (fixed == Fate::kClearingAfterDate) {
      p.due = d.AddDays(60);
      p.received = d.AddDays(-10);
    } else {
      // Still in play at the transfer date, every move of it before.
      p.due = d.AddDays(rng.Between(10, 90));
      p.received = p.due.AddDays(-rng.Between(100, 150));
    }
  }

  // A paper received in this period, booked; true for the bond that stands for instalments,
  // which is then done.
  bool Receive(Paper& p, bool bond, int index, int64_t local) {
    const int line = pf.Move(p, pos::kPortfolio, doc::kChequeIn, p.received, "C", p.account->id,
                             p.account->name);
    // One bond stands for instalments of its account: their items stay for the transfer.
    const bool instalmentBond = bond && index == 3 && g.instalments;
    const int item =
        pf.Current(p, *p.account, doc::kChequeIn, p.received, 1, line, !instalmentBond);
    pf.Post(p.received, bond ? l.notesIn : l.chequesIn, p.account->ledgerAccount, local,
            p.lastPayroll, "ÇEK/SENET GİRİŞİ");
    if (!instalmentBond) return false;
    Instalments(p, item);
    return true;
  }

  // The instalments: a debit note of 120 for a bond of 100, in two parts of 60 due a month
  // apart; the bond already closes 10 of each, so 50 + 50 is left for it to pay.
  void Instalments(const Paper& p, int item) {
    const int64_t noteAmount = p.amount * 6 / 5;
    const int64_t noteLocal = LocalOf(noteAmount, g.RateOn(p.currency, p.received));
    Voucher v;
    v.type = doc::kDebitNote;
    v.date = p.received;
    v.card = p.account->id;
    v.cardName = p.account->name;
    v.amount = noteAmount;
    v.currency = p.currency;
    v.branch = p.branch;
    v.note = "SENETLİ TAKSİT";
    v.id = g.w.NextId("CARI_FIS");
    v.accounting = PostAccounting(
        g, p.received, doc::kJournalVoucher, {section::kCurrentVouchers, doc::kDebitNote, v.id},
        p.branch, {{p.account->ledgerAccount, noteLocal, 0, ""}, {l.sales, 0, noteLocal, ""}},
        "SENETLİ TAKSİT");
    WriteVoucher(g, v);
    CurrentMove m;
    m.type = doc::kDebitNote;
    m.owner = v.id;
    m.account = p.account;
    m.docNo = DocNumber("TK", p.id);
    m.note = "SENETLİ TAKSİT";
    m.date = p.received;
    m.side = 0;
    m.amount = noteAmount;
    m.currency = p.currency;
    m.branch = p.branch;
    m.due = p.received.AddDays(30);
    m.instalments = 2;
    m.bond = p.id;
    m.matchable = false;
    BookCurrent(g, m);
    const OpenItem& bondItem = g.r.items[static_cast<size_t>(item)];
    for (size_t k = g.r.items.size() - 2; k < g.r.items.size(); ++k) {
      g.w.Insert("ODEMETAHSILAT", {{"ID", g.w.NextId("ODEMETAHSILAT")},
                                   {"OWN_BOLUMID", section::kCurrentVouchers},
                                   {"OWN_FISTIP", doc::kDebitNote},
                                   {"CARIID", p.account->id},
                                   {"FISID", -1},
                                   {"FISHARID", -1},
                                   {"TARIH", p.received},
                                   {"BA", 2},
                                   {"OWNERID", g.r.items[k].id},
                                   {"SUBOWNERID", bondItem.id},
                                   {"TUTAR", Money(p.amount / 10)},
                                   {"DOVIZID", p.currency},
                                   {"TAKSITNO", -2},
                                   {"TAKSITCSKARTID", p.id},
                                   {"SUBEID", p.branch}});
    }
  }

  Gen& g;
  Rng rng;
  Portfolio pf;
  const Ledger& l;
  const db::Date d;
  const int last;
  const BankAccount& bank;
  const CashBox& box;
};

}  // namespace

void WriteChequesAndBonds(Gen& g) {
  PaperWriter papers(g);
  const int cheques = g.Count(40), bonds = g.Count(15);
  for (int i = 0; i < cheques; ++i) papers.CustomerPaper('0', i);
  for (int i = 0; i < bonds; ++i) papers.CustomerPaper('1', i);
  const int own = g.Count(15) + g.Count(5);
  for (int i = 0; i < own; ++i) papers.CompanyPaper(i);
}

}  // namespace devir::demo
