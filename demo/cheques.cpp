// Cheques and bonds of the demo's year. Every paper moves through positions, each move a line
// of a payroll: customer papers come into the portfolio (10) and go to the bank for clearing
// (20) or as collateral (30), are endorsed to suppliers (40), come back to the portfolio (70),
// bounce (90), are collected by hand or through clearing, or (bonds) partly collected (110);
// company papers are given out (50) and paid. A few papers were carried in by last year's
// transfer, some are long overdue, and one bond pays instalments of its account.
#include <algorithm>

#include "demo/names.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

namespace pos {
inline constexpr int kPortfolio = 10, kClearing = 20, kCollateral = 30, kEndorsed = 40,
                     kGivenOut = 50, kBackToPortfolio = 70, kDishonoured = 90,
                     kPartlyCollected = 110, kCollectedByHand = 120, kCollectedByClearing = 130,
                     kCompanyPaid = 160;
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

}  // namespace

void WriteChequesAndBonds(Gen& g) {
  Rng rng = g.Rng(24);
  Portfolio pf(g);
  const Ledger& l = g.r.ledger;
  const db::Date d = g.TransferDate();
  const int last = g.DaysInYear() + 25;
  const BankAccount& bank = g.r.bankAccounts.front();
  const CashBox& box = g.r.cashBoxes.front();

  auto customerPaper = [&](char tip, int index) {
    Paper p;
    p.id = g.w.NextId("CSKART");
    p.tip = tip;
    p.account = &AccountOf(g, rng, true);
    p.currency = p.account->currency;
    p.amount =
        p.currency == g.r.tl.id ? rng.Between(1000, 50000) * 100 : rng.Between(100, 3000) * 100;
    p.branch = p.account->branch;
    // The first three were brought in by last year's transfer, two of them long overdue.
    p.carried = index < 3;
    p.received = p.carried ? g.PeriodStart().AddDays(-rng.Between(30, 200))
                           : g.Day(rng.Between(0, last - 20));
    p.due = index == 0   ? d.AddDays(-1001)
            : index == 1 ? d.AddDays(-999)
                         : p.received.AddDays(rng.Between(30, 150));
    const bool bond = tip == '1';
    const int64_t local = LocalOf(p.amount, g.RateOn(p.currency, p.received));
    if (p.carried) {
      pf.Move(p, pos::kPortfolio, 0, g.PeriodStart(), "C", p.account->id, p.account->name, -1,
              false);
      g.r.opening[bond ? l.notesIn : l.chequesIn] += local;
    } else {
      const int line = pf.Move(p, pos::kPortfolio, doc::kChequeIn, p.received, "C", p.account->id,
                               p.account->name);
      // One bond stands for instalments of its account: their items stay for the transfer.
      const bool instalmentBond = bond && index == 3 && g.instalments;
      const int item =
          pf.Current(p, *p.account, doc::kChequeIn, p.received, 1, line, !instalmentBond);
      pf.Post(p.received, bond ? l.notesIn : l.chequesIn, p.account->ledgerAccount, local,
              p.lastPayroll, "ÇEK/SENET GİRİŞİ");
      if (instalmentBond) {
        // The instalments: a debit note in two parts, due a month apart, tied to the bond.
        Voucher v;
        v.type = doc::kDebitNote;
        v.date = p.received;
        v.card = p.account->id;
        v.cardName = p.account->name;
        v.amount = p.amount;
        v.currency = p.currency;
        v.branch = p.branch;
        v.note = "SENETLİ TAKSİT";
        v.id = g.w.NextId("CARI_FIS");
        v.accounting = PostAccounting(
            g, p.received, doc::kJournalVoucher, {section::kCurrentVouchers, doc::kDebitNote, v.id},
            p.branch, {{p.account->ledgerAccount, local, 0, ""}, {l.sales, 0, local, ""}},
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
        m.amount = p.amount;
        m.currency = p.currency;
        m.branch = p.branch;
        m.due = p.received.AddDays(30);
        m.instalments = 2;
        m.bond = p.id;
        m.matchable = false;
        BookCurrent(g, m);
        const OpenItem& first = g.r.items[g.r.items.size() - 2];
        const OpenItem& bondItem = g.r.items[static_cast<size_t>(item)];
        g.w.Insert("ODEMETAHSILAT", {{"ID", g.w.NextId("ODEMETAHSILAT")},
                                     {"OWN_BOLUMID", section::kCurrentVouchers},
                                     {"OWN_FISTIP", doc::kDebitNote},
                                     {"CARIID", p.account->id},
                                     {"FISID", -1},
                                     {"FISHARID", -1},
                                     {"TARIH", p.received},
                                     {"BA", 2},
                                     {"OWNERID", first.id},
                                     {"SUBOWNERID", bondItem.id},
                                     {"TUTAR", Money(first.amount / 2)},
                                     {"DOVIZID", p.currency},
                                     {"TAKSITNO", -2},
                                     {"TAKSITCSKARTID", p.id},
                                     {"SUBEID", p.branch}});
        pf.Card(p);
        return;
      }
    }
    if (index < 2) {  // the overdue ones stay in the portfolio
      pf.Card(p);
      return;
    }
    const int fate = rng.Between(0, 99);
    const db::Date sent = p.received.AddDays(5);
    const bool dueBefore = p.due < d;
    if (bond && fate < 25) {
      // Partly collected, some to the last kuruş.
      const int parts = rng.Between(1, 2);
      const bool full = fate < 5;
      for (int k = 0; k < parts; ++k) {
        const int64_t part = full && k + 1 == parts ? p.amount - p.collected : p.amount / 4;
        pf.Move(p, pos::kPartlyCollected, doc::kPartialCollection, p.received.AddDays(10 + 10 * k),
                "K", box.id, box.name, part);
        p.collected += part;
        pf.Post(p.received.AddDays(10 + 10 * k), box.account, l.notesIn,
                LocalOf(part, g.RateOn(p.currency, p.received)), p.lastPayroll, "KISMİ TAHSİLAT");
      }
    } else if (fate < 40) {
      // Stays in the portfolio.
    } else if (fate < 55) {
      pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
      if (dueBefore) {
        pf.Move(p, pos::kCollectedByClearing, doc::kClearingCollect, p.due, "B", bank.id,
                bank.bank);
        p.collected = p.amount;
        pf.Post(p.due, bank.account, bond ? l.notesIn : l.chequesIn, local, p.lastPayroll,
                "TAHSİL");
      }
    } else if (fate < 65) {
      pf.Move(p, pos::kCollateral, doc::kToCollateral, sent, "B", bank.id, bank.bank);
    } else if (fate < 78) {
      const CurrentAccount& supplier = AccountOf(g, rng, false);
      const int line = pf.Move(p, pos::kEndorsed, doc::kEndorse, sent.AddDays(2), "C", supplier.id,
                               supplier.name);
      if (supplier.currency == p.currency)
        pf.Current(p, supplier, doc::kEndorse, sent.AddDays(2), 0, line);
      pf.Post(sent.AddDays(2), supplier.ledgerAccount, bond ? l.notesIn : l.chequesIn, local,
              p.lastPayroll, "CİRO");
    } else if (fate < 86) {
      pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
      pf.Move(p, pos::kBackToPortfolio, doc::kBackToPortfolio, sent.AddDays(4), "B", bank.id,
              bank.bank);
    } else if (fate < 93) {
      pf.Move(p, pos::kClearing, doc::kToClearing, sent, "B", bank.id, bank.bank);
      pf.Move(p, pos::kDishonoured, doc::kDishonoured, sent.AddDays(6), "B", bank.id, bank.bank);
    } else if (dueBefore) {
      pf.Move(p, pos::kCollectedByHand, doc::kCollect, p.due, "K", box.id, box.name);
      p.collected = p.amount;
      pf.Post(p.due, box.account, bond ? l.notesIn : l.chequesIn, local, p.lastPayroll,
              "ELDEN TAHSİL");
    }
    pf.Card(p);
  };
  const int cheques = g.Count(40), bonds = g.Count(15);
  for (int i = 0; i < cheques; ++i) customerPaper('0', i);
  for (int i = 0; i < bonds; ++i) customerPaper('1', i);

  // Company papers: given to suppliers, drawn on one of our bank accounts (one on an account
  // number the company does not have), paid when due.
  const int own = g.Count(15) + g.Count(5);
  for (int i = 0; i < own; ++i) {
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
    const int64_t local = LocalOf(p.amount, 1000000);
    const int line = pf.Move(p, pos::kGivenOut, doc::kCompanyPaperOut, p.received, "C",
                             p.account->id, p.account->name);
    if (p.account->currency == p.currency)
      pf.Current(p, *p.account, doc::kCompanyPaperOut, p.received, 0, line);
    pf.Post(p.received, p.account->ledgerAccount, p.tip == '2' ? l.chequesOut : l.notesOut, local,
            p.lastPayroll, "FİRMA ÇEKİ/SENEDİ");
    if (p.due < d && rng.Percent(80)) {
      pf.Move(p, pos::kCompanyPaid, doc::kCompanyPaperPaid, p.due, "B", bank.id, bank.bank);
      p.collected = p.amount;
      pf.Post(p.due, p.tip == '2' ? l.chequesOut : l.notesOut, bank.account, local, p.lastPayroll,
              "FİRMA ÇEKİ ÖDEMESİ");
    }
    pf.Card(p);
  }
}

}  // namespace devir::demo
