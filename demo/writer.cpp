/*
 * Inserts rows through prepared INSERTs, cached per table and ordered column list and reused for
 * every later row with the same shape. IDs come from in-memory counters kept per generator rather
 * than from the database, so a shared generator gives one sequence to all its tables. Every
 * commitEvery_ rows, from Insert or Execute, the transaction commits. Finish must run after the
 * last row: it moves each used generator to its last ID and commits the rest.
 */
#include "demo/writer.h"

#include <stdexcept>

namespace devir::demo {
namespace {

// Tables whose generator follows neither "T_ID_GEN" nor "GEN_T_ID".
const std::map<std::string, std::string> kGeneratorOverrides = {
    {"SBT_KIYMET_AMORTISMAN", "SBT_KIYMET_AMORT_ID_GEN"},
    {"POSKASIYER", "POSKASIYER_HAR_ID_GEN"},  // cashiers share the generator of their movements
};

}  // namespace

// Only non-system generators are loaded, and TRIM strips the padding of the name column so that
// the names compare with built strings.
Writer::Writer(db::Attachment& attachment, int commitEvery)
    : attachment_(attachment), tr_(attachment), commitEvery_(commitEvery) {
  for (const auto& row : db::QueryAll(tr_,
                                      "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")) {
    generators_.insert(row[0].AsString());
  }
}

Writer::~Writer() = default;  // an unfinished transaction rolls back with tr_

// The lookup order is cache, override, "T_ID_GEN", then "GEN_T_ID". An override naming a generator
// the database lacks throws too. For example, "POSKASIYER" resolves to "POSKASIYER_HAR_ID_GEN".
std::string Writer::GeneratorOf(const std::string& table) {
  auto known = genOf_.find(table);
  if (known != genOf_.end()) return known->second;
  std::string name;
  if (auto o = kGeneratorOverrides.find(table); o != kGeneratorOverrides.end()) {
    name = o->second;
  } else if (generators_.count(table + "_ID_GEN")) {
    name = table + "_ID_GEN";
  } else if (generators_.count("GEN_" + table + "_ID")) {
    name = "GEN_" + table + "_ID";
  }
  if (name.empty() || !generators_.count(name)) {
    throw std::runtime_error("the company schema has no ID generator for " + table);
  }
  genOf_[table] = name;
  return name;
}

// A counter starts at zero on first use, so a generator's first ID here is 1, whatever the
// database generator currently holds.
int Writer::NextId(const std::string& table) { return ++lastId_[GeneratorOf(table)]; }

// The key joins the table and its column names in order, for example "OT_PLAN,ID,KOD,...". The
// same columns in another order get their own statement.
db::Statement& Writer::StatementFor(const std::string& table, const Field* begin,
                                    const Field* end) {
  std::string key = table;
  for (const Field* f = begin; f != end; ++f) {
    key += ',';
    key += f->name;
  }
  auto it = statements_.find(key);
  if (it != statements_.end()) return *it->second;
  std::string columns, markers;
  for (const Field* f = begin; f != end; ++f) {
    if (f != begin) {
      columns += ", ";
      markers += ", ";
    }
    columns += f->name;
    markers += '?';
  }
  auto st = std::make_unique<db::Statement>(
      tr_, "INSERT INTO " + table + " (" + columns + ") VALUES (" + markers + ")");
  return *statements_.emplace(key, std::move(st)).first->second;
}

void Writer::Insert(const std::string& table, std::initializer_list<Field> fields) {
  db::Statement& st = StatementFor(table, fields.begin(), fields.end());
  size_t i = 0;
  // Values bind by position, matching the column order baked into the cached statement.
  for (const Field& f : fields) st.Set(i++, f.value);
  st.Execute();
  AfterRow();
}

void Writer::Insert(const std::string& table, const std::vector<Field>& fields) {
  db::Statement& st = StatementFor(table, fields.data(), fields.data() + fields.size());
  for (size_t i = 0; i < fields.size(); ++i) st.Set(i, fields[i].value);
  st.Execute();
  AfterRow();
}

void Writer::Execute(const std::string& sql, const std::vector<db::Value>& params) {
  tr_.Execute(sql, params);
  AfterRow();
}

void Writer::AfterRow() {
  ++rows_;
  // With commitEvery_ 4000, the 4000th pending row commits and restarts the count.
  if (++pending_ >= commitEvery_) {
    tr_.Commit();
    pending_ = 0;
  }
}

void Writer::Finish() {
  // The increment is the last ID minus the current value: current 7 and last 120 give GEN_ID(g,
  // 113), leaving 120.
  for (const auto& [generator, last] : lastId_) {
    // GEN_ID with the difference is plain DML: the generator ends at the last ID given out.
    tr_.QueryValue("SELECT GEN_ID(" + generator + ", " + std::to_string(last) + " - GEN_ID(" +
                   generator + ", 0)) FROM RDB$DATABASE");
  }
  tr_.Commit();
  pending_ = 0;
}

}  // namespace devir::demo
