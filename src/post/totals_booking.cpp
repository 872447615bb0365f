#include "post/totals_booking.h"

#include <algorithm>
#include <map>

#include "db/routine_shape.h"
#include "db/sql_text.h"
#include "engine/helper_procedures.h"
#include "shell/embedded_files.h"

namespace devir {

namespace {

// The schema holding the versions the set-wise scripts were proved against.
constexpr std::string_view kKnownRoutines = "schema/company/90_totals_routines.sql";
constexpr std::string_view kKnownTables = "schema/company/80_totals.sql";
constexpr std::string_view kCompanySchema = "schema/company/";

struct Routine {
  const char* name;
  db::RoutineKind kind;
};
constexpr db::RoutineKind kProc = db::RoutineKind::kProcedure;
constexpr db::RoutineKind kFunc = db::RoutineKind::kFunction;

struct MonthlyTotals {
  const char* table;
  const char* procedure;
  int arguments;  // what the line-by-line script passes to `procedure`
  std::string_view ownScript, setWiseScript;
  // Everything the set-wise script's equality rests on: the booking procedure and what it calls.
  std::vector<Routine> reliedOn;
};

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

// The known versions, read once from the schema built into the program.
struct KnownVersions {
  std::map<std::string, db::RoutineShape> routines;
  std::map<std::string, std::vector<db::ColumnType>> tables;
  std::map<std::string, std::vector<db::TriggerShape>> triggers;  // by table
};

const KnownVersions& Known() {
  static const KnownVersions known = [] {
    KnownVersions k;
    for (const std::string& statement : db::SplitScript(EmbeddedFileText(kKnownRoutines)))
      if (auto def = db::ParseRoutineDefinition(statement))
        k.routines[def->name] = std::move(def->shape);
    for (const std::string& statement : db::SplitScript(EmbeddedFileText(kKnownTables)))
      if (auto table = db::ParseTableDefinition(statement))
        k.tables[table->first] = std::move(table->second);
    for (const std::string& file : EmbeddedFileNames(kCompanySchema))
      for (const std::string& statement : db::SplitScript(EmbeddedFileText(file)))
        if (auto trigger = db::ParseTriggerDefinition(statement))
          k.triggers[trigger->first].push_back(std::move(trigger->second));
    return k;
  }();
  return known;
}

const char* KindWord(db::RoutineKind kind) {
  return kind == db::RoutineKind::kFunction ? "işlevi" : "yordamı";
}

// What stops the booking procedure from taking the line-by-line script's call.
std::string CallProblem(db::Transaction& tr, const char* procedure, int arguments) {
  const auto shape = db::ReadRoutineShape(tr, kProc, procedure);
  if (!shape) return std::string(procedure) + " yordamı yok";
  if (shape->inputs != arguments)
    return std::string(procedure) + " yordamı " + std::to_string(shape->inputs) +
           " parametre alıyor, yeniden hesaplama " + std::to_string(arguments) + " veriyor";
  return {};
}

// The first thing that differs from the known versions, or empty when nothing does.
std::string Difference(db::Transaction& tr, const MonthlyTotals& t) {
  const KnownVersions& known = Known();
  for (const Routine& r : t.reliedOn) {
    const auto shape = db::ReadRoutineShape(tr, r.kind, r.name);
    const std::string what = std::string(r.name) + " " + KindWord(r.kind);
    if (!shape) return what + " yok";
    if (shape->body.empty()) return what + " kaynağı okunamıyor";
    const auto k = known.routines.find(r.name);
    if (k == known.routines.end() || !(k->second == *shape))
      return what + " bilinen sürümden farklı";
  }
  // The procedure adds into the row once per line, the pass writes the sum: the same only where
  // the columns keep the same digits and no trigger of the table sees the difference.
  const auto k = known.tables.find(t.table);
  if (k == known.tables.end()) return std::string(t.table) + " tablosu bilinmiyor";
  const std::vector<db::ColumnType> columns = db::ReadColumnTypes(tr, t.table);
  for (const db::ColumnType& expected : k->second) {
    auto c = std::find_if(columns.begin(), columns.end(),
                          [&](const db::ColumnType& x) { return x.name == expected.name; });
    if (c == columns.end()) return std::string(t.table) + "." + expected.name + " sütunu yok";
    if (c->type != expected.type)
      return std::string(t.table) + "." + expected.name + " sütunu " + c->type + ", bilinen " +
             expected.type;
  }
  const auto ours = known.triggers.find(t.table);
  for (const db::TriggerShape& trigger : db::ActiveTriggers(tr, t.table)) {
    const bool isKnown =
        ours != known.triggers.end() &&
        std::find(ours->second.begin(), ours->second.end(), trigger) != ours->second.end();
    if (!isKnown)
      return std::string(t.table) + " tablosunda bilinmeyen tetikleyici var: " + trigger.name;
  }
  return {};
}

}  // namespace

std::vector<TotalsRebuild> PlanTotalsRebuild(db::Transaction& target) {
  std::vector<TotalsRebuild> plan;
  for (const MonthlyTotals& t : Tables()) {
    TotalsRebuild way{t.table, t.procedure};
    way.problem = CallProblem(target, t.procedure, t.arguments);
    way.why = way.problem.empty() ? Difference(target, t) : way.problem;
    way.setWise = way.why.empty();
    way.script = way.setWise ? t.setWiseScript : t.ownScript;
    plan.push_back(std::move(way));
  }
  return plan;
}

std::vector<TotalsRebuild> OwnProcedureTotals(db::Transaction& target) {
  std::vector<TotalsRebuild> ways = {{"BANKA_AYLIK", "BANKA_AYLIK_INSUPD"},
                                     {"CARI_RISK", "CARI_RISK_INSUPD"}};
  ways[0].problem = CallProblem(target, "BANKA_AYLIK_INSUPD", 10);
  ways[0].script = scripts::kAylik;
  ways[1].problem = CallProblem(target, "CARI_RISK_INSUPD", 4);
  ways[1].script = scripts::kCekSenetRisk;
  return ways;
}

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
