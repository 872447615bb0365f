/*
 * Decides, for each monthly-totals table, whether the rebuild may sum the movements in one
 * set-wise pass or must book each line through the company's own procedure. Tables() lists the
 * four planned tables, each with its two scripts and the routines its equality rests on.
 * CallProblem checks that the booking procedure exists and takes the script's argument count.
 * Difference compares those routines, the table's known columns and its triggers with the known
 * versions, and returns the first mismatch as report text. PlanTotalsRebuild combines both checks
 * per table, BookingDifference answers the same question for one table, and TotalsRebuildText
 * turns an outcome into a report line.
 */
#include "post/totals_booking.h"

#include <algorithm>

#include "db/routine_shape.h"
#include "engine/helper_procedures.h"
#include "post/known_schema.h"

namespace devir {

namespace {

// A routine to compare; the kind is needed because ReadRoutineShape looks procedures and functions
// up separately.
struct Routine {
  const char* name;
  db::RoutineKind kind;
};
constexpr db::RoutineKind kProc = db::RoutineKind::kProcedure;
constexpr db::RoutineKind kFunc = db::RoutineKind::kFunction;

// One planned table. The order of reliedOn decides which mismatch Difference reports first, so the
// booking procedure leads.
struct MonthlyTotals {
  const char* table;
  const char* procedure;
  int arguments;  // what the line-by-line script passes to `procedure`
  std::string_view ownScript, setWiseScript;
  // Everything the set-wise script's equality rests on: the booking procedure and what it calls.
  std::vector<Routine> reliedOn;
};

// Built once, on first call, as a function-local static; its order is the order PlanTotalsRebuild
// returns. MUH_AYLIK relies on no BDIV function, unlike the other three.
const std::vector<MonthlyTotals>& Tables() {
  static const std::vector<MonthlyTotals> tables = {
      {"CARI_AYLIK",
       "CARI_AYLIK_INSUPD",
       10,
       scripts::kAylikCari,
       scripts::kAylikCariToplu,
       {{"CARI_AYLIK_INSUPD", kProc}, {"AYLIK_DONEMLER", kProc}, {"BDIV", kFunc}}},
      {"KASA_AYLIK",
       "KASA_AYLIK_INSUPD",
       9,
       scripts::kAylikKasa,
       scripts::kAylikKasaToplu,
       {{"KASA_AYLIK_INSUPD", kProc}, {"AYLIK_DONEMLER", kProc}, {"BDIV", kFunc}}},
      {"MUH_AYLIK",
       "MUH_AYLIK_INSUPD",
       6,
       scripts::kAylikMuh,
       scripts::kAylikMuhToplu,
       {{"MUH_AYLIK_INSUPD", kProc}, {"AYLIK_DONEMLER", kProc}}},
      {"STK_AYLIK",
       "STK_AYLIK_INSUPD",
       12,
       scripts::kAylikStk,
       scripts::kAylikStkToplu,
       {{"STK_AYLIK_INSUPD", kProc}, {"AYLIK_DONEMLER", kProc}, {"BDIV", kFunc}}},
  };
  return tables;
}

// Anything that is not a function is named as a procedure in the messages.
const char* KindWord(db::RoutineKind kind) {
  return kind == db::RoutineKind::kFunction ? "işlevi" : "yordamı";
}

// What stops the booking procedure from taking the line-by-line script's call.
std::string CallProblem(db::Transaction& tr, const char* procedure, int arguments) {
  // Always read as a procedure; an empty result means no such procedure exists in the target.
  const auto shape = db::ReadRoutineShape(tr, kProc, procedure);
  if (!shape) return std::string(procedure) + " yordamı yok";
  // Only the input count is compared. For example, a STK_AYLIK_INSUPD with 11 inputs against the
  // script's 12 yields a message naming both 11 and 12.
  if (shape->inputs != arguments)
    return std::string(procedure) + " yordamı " + std::to_string(shape->inputs) +
           " parametre alıyor, yeniden hesaplama " + std::to_string(arguments) + " veriyor";
  // An empty string means the line-by-line script can call the procedure.
  return {};
}

// The first thing that differs from the known versions, or empty when nothing does.
std::string Difference(db::Transaction& tr, const MonthlyTotals& t) {
  for (const Routine& r : t.reliedOn) {
    const auto shape = db::ReadRoutineShape(tr, r.kind, r.name);
    const std::string what = std::string(r.name) + " " + KindWord(r.kind);
    if (!shape) return what + " yok";
    // A routine whose source cannot be read cannot be proved equal, so it counts as a difference.
    if (shape->body.empty()) return what + " kaynağı okunamıyor";
    const db::RoutineShape* known = KnownRoutine(r.name);
    // A routine with no known version, or one whose shape is unequal to it, sends the table to
    // line-by-line booking.
    if (!known || !(*known == *shape)) return what + " bilinen sürümden farklı";
  }
  // The procedure adds into the row once per line, the pass writes the sum: the same only where
  // the columns keep the same digits and no trigger of the table sees the difference.
  const std::vector<db::ColumnType>& known = KnownColumns(t.table);
  // A table with no known column list can never be set-wise.
  if (known.empty()) return std::string(t.table) + " tablosu bilinmiyor";
  const std::vector<db::ColumnType> columns = db::ReadColumnTypes(tr, t.table);
  // Only the known columns are checked; extra columns in the target do not count as a difference.
  for (const db::ColumnType& expected : known) {
    auto c = std::find_if(columns.begin(), columns.end(),
                          [&](const db::ColumnType& x) { return x.name == expected.name; });
    if (c == columns.end()) return std::string(t.table) + "." + expected.name + " sütunu yok";
    if (c->type != expected.type)
      return std::string(t.table) + "." + expected.name + " sütunu " + c->type + ", bilinen " +
             expected.type;
  }
  // Only the first unknown trigger is named, though any one of them is enough to refuse.
  const std::vector<std::string> unknown = UnknownTriggers(tr, t.table);
  if (!unknown.empty())
    return std::string(t.table) + " tablosunda bilinmeyen tetikleyici var: " + unknown.front();
  return {};
}

// The bank totals: always rebuilt through the company's procedure, held here only to judge
// whether its booking is the known one.
const MonthlyTotals kBankTotals = {
    "BANKA_AYLIK",
    "BANKA_AYLIK_INSUPD",
    10,
    scripts::kAylik,
    {},
    {{"BANKA_AYLIK_INSUPD", kProc}, {"AYLIK_DONEMLER", kProc}, {"BDIV", kFunc}}};

}  // namespace

// The bank totals are matched first because they are kept out of Tables(), which would otherwise
// never plan them.
std::string BookingDifference(db::Transaction& target, std::string_view table) {
  if (table == kBankTotals.table) return Difference(target, kBankTotals);
  for (const MonthlyTotals& t : Tables())
    if (table == t.table) return Difference(target, t);
  return std::string(table) + " tablosu bilinmiyor";
}

std::vector<TotalsRebuild> PlanTotalsRebuild(db::Transaction& target) {
  std::vector<TotalsRebuild> plan;
  for (const MonthlyTotals& t : Tables()) {
    TotalsRebuild way{t.table, t.procedure};
    // A problem short-circuits the comparison: why then copies the problem and Difference is never
    // run, so setWise stays false.
    way.problem = CallProblem(target, t.procedure, t.arguments);
    way.why = way.problem.empty() ? Difference(target, t) : way.problem;
    way.setWise = way.why.empty();
    // The script follows setWise, so a table that cannot be proved equal always gets the
    // company-procedure script.
    way.script = way.setWise ? t.setWiseScript : t.ownScript;
    plan.push_back(std::move(way));
  }
  return plan;
}

std::vector<TotalsRebuild> OwnProcedureTotals(db::Transaction& target) {
  // Both entries always come back. Only problem and script are set, so setWise stays false and why
  // stays empty; 10 and 4 are the argument counts their scripts pass.
  std::vector<TotalsRebuild> ways = {{"BANKA_AYLIK", "BANKA_AYLIK_INSUPD"},
                                     {"CARI_RISK", "CARI_RISK_INSUPD"}};
  ways[0].problem = CallProblem(target, "BANKA_AYLIK_INSUPD", 10);
  ways[0].script = scripts::kAylik;
  ways[1].problem = CallProblem(target, "CARI_RISK_INSUPD", 4);
  ways[1].script = scripts::kCekSenetRisk;
  return ways;
}

// A problem outranks everything else. Otherwise a set-wise line names the procedure found equal,
// and a line-by-line one appends why in parentheses when it is not empty; done switches between
// past and future tense.
std::string TotalsRebuildText(const TotalsRebuild& way, bool done) {
  if (!way.problem.empty())
    return way.table + (done ? " yeniden hesaplanamadı: " : " yeniden hesaplanamayacak: ") +
           way.problem;
  const std::string tense = done ? "hesaplandı" : "hesaplanacak";
  if (way.setWise)
    return way.table + " toplu " + tense + " (" + way.procedure + " bilinen sürümle aynı)";
  return way.table + " firmanın " + way.procedure + " yordamıyla satır satır " + tense +
         (way.why.empty() ? "" : " (" + way.why + ")");
}

}  // namespace devir
