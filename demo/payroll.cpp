// A year of payroll for the demo's personnel: one row per person and month, the cumulative row
// of the year before, the last months of the year before as an earlier transfer left them, and
// a payroll voucher per month and workplace with its accounting voucher.
#include <algorithm>
#include <map>

#include "demo/generator.h"
#include "demo/postings.h"

namespace devir::demo {
namespace {

// Hours written as hours.minutes (7.30 is seven and a half hours), in hundredths.
int64_t HoursMinutes(int64_t minutes) { return minutes / 60 * 100 + minutes % 60; }

// Holds one person's month as Compute fills it. `cumulativeBefore` is the year's tax base before
// this month.
struct Month {
  int days = 30, unpaid = 0, overtimeMinutes = 0;
  int64_t gross = 0, worker = 0, unemployment = 0, employer = 0, employerUnemployment = 0,
          taxBase = 0, cumulativeBefore = 0, tax = 0, stamp = 0, net = 0, extra = 0;
};

// Gross is the wage prorated over days actually worked plus overtime plus extra pay. Overtime pays
// the hourly wage (wage / 225) times 1.5 per hour: minutes × 3 / 120. For a wage of 3000000 over
// 30 days with nothing else: worker 420000, unemployment 30000, tax base 2550000, tax at 15%
// 382500, stamp 22770, net 2144730.
Month Compute(int64_t wage, int days, int unpaid, int overtimeMinutes, int64_t extra,
              int64_t cumulativeBefore) {
  Month m;
  m.days = days;
  m.unpaid = unpaid;
  m.overtimeMinutes = overtimeMinutes;
  m.extra = extra;
  m.gross = wage * (days - unpaid) / 30 + MulDiv(wage / 225, overtimeMinutes * 3, 120) + extra;
  m.worker = MulDiv(m.gross, 14, 100);
  m.unemployment = MulDiv(m.gross, 1, 100);
  m.employer = MulDiv(m.gross, 155, 1000);
  m.employerUnemployment = MulDiv(m.gross, 2, 100);
  m.taxBase = m.gross - m.worker - m.unemployment;
  m.cumulativeBefore = cumulativeBefore;
  // The whole month moves to 20 percent once the tax base before it exceeds 15800000; no split is
  // made within the month.
  m.tax = MulDiv(m.taxBase, cumulativeBefore > 15800000 ? 20 : 15, 100);
  m.stamp = MulDiv(m.gross, 759, 100000);
  m.net = m.gross - m.worker - m.unemployment - m.tax - m.stamp;
  return m;
}

// Month −1 marks the year's cumulative row. For it, day, hour and insured-day counts are
// multiplied by 12, while unpaid days and every amount come from `m` and `wage` unscaled. A
// missing end date (year 0) writes CIKISTARIH as null.
void WriteRow(Gen& g, const char* table, int personnel, int workplace, int year, int month,
              int64_t wage, const Month& m, const Employment& e) {
  const int worked = m.days - m.unpaid;
  // Rest days are one per seven worked, capped at four. For example, 30 worked days give 4 rest
  // and 26 normal days.
  const int weekly = std::min(4, worked / 7);
  // Hours come from 450 minutes a day. 26 days are 11700 minutes, which HoursMinutes writes as
  // 19500, i.e. 195.00.
  const int normal = worked - weekly;
  const bool cumulative = month == -1;
  std::vector<Field> f = {
      {"ID", g.w.NextId(table)},
      {"PERSONELID", personnel},
      {"YIL", year},
      {"AY", month},
      {"ISYERIID", workplace},
      {"KIDEMFISID", -1},
      {"NORMALGUN", normal * (cumulative ? 12 : 1)},
      {"HAFTATGUN", weekly * (cumulative ? 12 : 1)},
      {"UCRSIZIZINGUN", m.unpaid},
      {"TOPLAMGUN", m.days * (cumulative ? 12 : 1)},
      {"NORMALSAAT", db::Decimal{HoursMinutes(normal * 450 * (cumulative ? 12 : 1)), 2}},
      {"HAFTATSAAT", db::Decimal{HoursMinutes(weekly * 450 * (cumulative ? 12 : 1)), 2}},
      {"UCRSIZIZINSAAT", db::Decimal{HoursMinutes(m.unpaid * 450), 2}},
      {"NORMALGTUT", Money(wage * normal / 30)},
      {"HAFTATGTUT", Money(wage * weekly / 30)},
      {"FAZLAMESAI1", db::Decimal{HoursMinutes(m.overtimeMinutes), 2}},
      {"FAZLAMES1TUT", Money(MulDiv(wage / 225, m.overtimeMinutes * 3, 120))},
      {"SIGORTAGUNU", worked * (cumulative ? 12 : 1)},
      {"AYLIKUCRET", Money(wage)},
      {"GUNLUKUCRET", Money(wage / 30)},
      {"SAATLIKUCRET", Money(wage / 225)},
      {"EKODEME1", Money(m.extra)},
      {"EKODEMETOPLAM", Money(m.extra)},
      {"DAMGAVERMAT", Money(m.gross)},
      {"DAMGAVERGISI", Money(m.stamp)},
      {"SIGORTAMAT", Money(m.gross)},
      {"SIGORTAISCPAY", Money(m.worker)},
      {"SIGORTAISVPAY", Money(m.employer)},
      {"SIGORTAISZISPAY", Money(m.unemployment)},
      {"SIGORTAISZIVPAY", Money(m.employerUnemployment)},
      {"KUMVERGIMAT", Money(m.cumulativeBefore)},
      {"GELIRVERMAT", Money(m.taxBase)},
      {"GELIRVERGISI", Money(m.tax)},
      {"KESINTITOPLAM", Money(m.worker + m.unemployment + m.tax + m.stamp)},
      {"BRUTUCRET", Money(m.gross)},
      {"NETUCRET", Money(m.net)},
      {"FISTOPLAM", Money(m.gross + m.employer + m.employerUnemployment)},
      {"EKSIKGUN", m.unpaid},
      {"EKSIKGUNID", -1},
      {"GIRISTARIH", e.start},
      {"CIKISTARIH", e.end.year ? db::Value(e.end) : db::Value()},
      {"CIKISSEBEPID", -1},
      {"ASGECIMINDIRIM", Money(0)},
  };
  g.w.Insert(table, f);
}

}  // namespace

void WritePayroll(Gen& g) {
  Rng rng = g.Rng(12);
  const Ledger& l = g.r.ledger;
  // Month totals per workplace: gross, employer share, worker share, tax, net.
  struct Totals {
    int64_t gross = 0, employer = 0, social = 0, tax = 0, net = 0;
  };
  std::map<std::pair<int, int>, Totals> totals;  // (month index 1..13, workplace)
  for (const Employment& e : g.r.employment) {
    // Employment begun before the year also gets last year's rows, computed at 90 percent of the
    // current wage.
    const bool earlier = e.start.year < g.year;
    if (earlier) {
      // The year before: its cumulative row, and its last months for the day counts.
      const Month year = Compute(e.wage * 12 * 9 / 10, 30, 0, 0, 0, 0);
      WriteRow(g, "PERS_PUANTAJ_AYLIK", e.personnel, e.workplace, g.year - 1, -1, e.wage * 9 / 10,
               year, e);
      int64_t cumulative = 0;
      // Months 9 to 12 of last year carry their own running base, starting from 0.
      for (int month = 9; month <= 12; ++month) {
        const Month m = Compute(e.wage * 9 / 10, 30, 0, 0, 0, cumulative);
        cumulative += m.taxBase;
        WriteRow(g, "PERS_PUANTAJ_AYLIK_DEVIR", e.personnel, e.workplace, g.year - 1, month,
                 e.wage * 9 / 10, m, e);
      }
    }
    // The year's running tax base starts from what a previous workplace brought.
    int64_t cumulative = e.previousBase;
    for (int index = 1; index <= 13; ++index) {
      const int year = g.year + (index - 1) / 12;
      const int month = (index - 1) % 12 + 1;
      const db::Date first{year, month, 1};
      const db::Date last =
          (month == 12 ? db::Date{year + 1, 1, 1} : db::Date{year, month + 1, 1}).AddDays(-1);
      // Months outside the employment are skipped. An end date with year 0 counts as still
      // employed.
      if (e.start > last || (e.end.year && e.end < first)) continue;
      if (index == 13) cumulative = 0;  // a new tax year
      int days = 30;
      // A mid-month start pays from the start day: day 15 gives 16 days, and day 31 gives 1.
      if (e.start > first) days = 30 - std::min(29, e.start.day - 1);
      // An end date inside the month caps the days at its day number. An end on the month's last
      // day keeps the full 30.
      if (e.end.year && e.end < last) days = std::min(days, e.end.day);
      const int unpaid = rng.Percent(8) ? 2 : 0;
      const int overtime = rng.Percent(25) ? rng.Between(1, 20) * 30 : 0;
      const int64_t extra = rng.Percent(50) ? 150000 : 0;
      const Month m =
          Compute(e.wage, days, std::min(unpaid, days - 1), overtime, extra, cumulative);
      cumulative += m.taxBase;
      WriteRow(g, "PERS_PUANTAJ_AYLIK", e.personnel, e.workplace, year, month, e.wage, m, e);
      // The map is ordered, so vouchers are written by month index and then by workplace.
      Totals& t = totals[{index, e.workplace}];
      t.gross += m.gross;
      t.employer += m.employer + m.employerUnemployment;
      t.social += m.worker + m.unemployment + m.employer + m.employerUnemployment;
      t.tax += m.tax + m.stamp;
      t.net += m.net;
    }
  }
  for (const auto& [key, t] : totals) {
    const int year = g.year + (key.first - 1) / 12;
    const int month = (key.first - 1) % 12 + 1;
    const db::Date last =
        (month == 12 ? db::Date{year + 1, 1, 1} : db::Date{year, month + 1, 1}).AddDays(-1);
    const int voucher = g.w.NextId("PERS_PUANTAJ_AYLIK_FIS");
    // Posted on the month's last day. The wages line carries gross plus both employer shares, and
    // the three due lines carry the opposite side. They balance, because net + tax + stamp + all
    // four premiums = gross + employer shares.
    const int accounting = PostAccounting(
        g, last, doc::kJournalVoucher, {section::kPersonnel, 1, voucher}, g.r.branches.front(),
        {{l.wages, t.gross + t.employer, 0, "BRÜT ÜCRETLER"},
         {l.personnelDue, 0, t.net, "NET ÜCRETLER"},
         {l.taxDue, 0, t.tax, "GELİR VE DAMGA VERGİSİ"},
         {l.socialDue, 0, t.social, "SGK PRİMLERİ"}},
        "BORDRO " + std::to_string(month) + "/" + std::to_string(year));
    g.w.Insert("PERS_PUANTAJ_AYLIK_FIS", {{"ID", voucher},
                                          {"YIL", year},
                                          {"AY", month},
                                          {"ISYERIID", key.second},
                                          {"MUHFISID", accounting}});
  }
}

}  // namespace devir::demo
