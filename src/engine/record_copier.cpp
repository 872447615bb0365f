/*
 * Carries out the RecordCopier operations on WorkQuery datasets, building each statement's text
 * from table, column and clause strings and passing row values as bound parameters. The context's
 * table shapes decide which source columns an INSERT names and whether a bound value fits its
 * target column. Table-wide updates, deletes and copies switch the table's active triggers off
 * through a TriggerSwitch and switch them on again when done. Rows, counts and generator values
 * are read through the same dataset, which is closed again before the result is returned.
 */
#include "engine/record_copier.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>

#include "db/sql_text.h"
#include "engine/run_report.h"
#include "engine/transfer_context.h"
#include "options/option_tree.h"

namespace devir {

namespace {

// operator+ cannot join a std::string and a std::string_view, so each view is made a string before
// concatenation.
std::string Str(std::string_view s) { return std::string(s); }

// A value as the look-ups bind it: text, NULL kept.
db::Value AsText(const db::Value& v) {
  // NULL and text values pass through unchanged; any other kind is turned into its text form, so
  // every look-up value is compared as text.
  if (v.IsNull() || v.GetKind() == db::Value::Kind::Text) return v;
  return v.AsString();
}

// A value as the updates and deletes bind it: a date as a date, everything else as text.
db::Value DateOrText(const db::Value& v) {
  if (v.GetKind() == db::Value::Kind::Date) return v;
  return AsText(v);
}

// The active ones only: a trigger the database keeps switched off stays off after the copy.
constexpr const char* kListTriggers =
    "select rdb$trigger_name, rdb$trigger_inactive from rdb$triggers t where "
    "t.rdb$relation_name = :relation_name";

std::vector<std::string> TriggerNames(WorkQuery& ds, const std::string& relation) {
  std::vector<std::string> names;
  const db::Value params[] = {relation};
  ds.Open(kListTriggers, params);
  while (ds.Next()) {
    // A nonzero inactive flag leaves the trigger out, so it is neither switched off nor switched
    // on again later.
    if (ds[1].AsInt(0) != 0) continue;
    std::string name = ds[0].AsString();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // rfind at position 0 is a prefix test: any name beginning with "CHECK" is skipped.
    if (name.rfind("CHECK", 0) != 0) names.push_back(std::move(name));
  }
  return names;
}

// A row's key as the report names it; "?" when the cursor has no such column.
std::string KeyText(const WorkQuery& ds, std::string_view column) {
  // Find gives a negative index for a column the cursor lacks; a NULL key also reads "?".
  const int i = ds.Cursor().Find(column);
  return i < 0 || ds[static_cast<size_t>(i)].IsNull() ? std::string("?")
                                                      : ds[static_cast<size_t>(i)].AsString();
}

}  // namespace

void RecordCopier::OpenTable(WorkQuery& ds, std::string_view table, std::string_view where) {
  ds.Open("Select * from " + Str(table) + " Where " + Str(where));
}

WorkQuery& RecordCopier::OpenSelect(WorkQuery& ds, std::string_view sql,
                                    std::span<const db::Value> params) {
  ds.Open(sql, params);
  return ds;
}

int RecordCopier::CountRows(WorkQuery& ds, std::string_view table, std::string_view where) {
  std::string sql = "Select Count(*) From " + Str(table);
  if (!where.empty()) sql += " Where " + Str(where);
  ds.Open(sql);
  // A count query with no row gives 0.
  const int n = ds.Next() ? ds[0].AsInt() : 0;
  ds.Close();
  return n;
}

int RecordCopier::LookupId(WorkQuery& ds, std::string_view table, std::string_view where,
                           std::string_view idColumn, std::span<const db::Value> values) {
  db::Statement& s =
      ds.Prepare("Select " + Str(idColumn) + " From " + Str(table) + " Where " + Str(where));
  // A key longer than the column of its marker's name (a wider column in the other database)
  // equals no row: compared as NULL, which the server takes, instead of a text it refuses.
  TableShapes& shapes = &ds.Connection() == &ctx_.New ? ctx_.TargetShapes : ctx_.SourceShapes;
  const TableShape& shape = shapes.Of(ds.Transaction(), table);
  for (size_t i = 0; i < values.size(); ++i) {
    const db::Value value = AsText(values[i]);
    // A marker with no column of its name in the table (column null) binds its value unchanged.
    const ColumnShape* column = shape.Find(s.ParameterName(i));
    const bool fits = !column || value.IsNull() || devir::Misfit(*column, value).empty();
    // For example, an 11-character key against a 10-character column gives a non-empty Misfit, so
    // NULL is bound; the comparison matches no row and the result is -1.
    s.Set(i, fits ? value : db::Value());
  }
  ds.OpenPrepared();
  int id = -1;
  // A NULL in the first column is treated like no row.
  if (ds.Next() && !ds[0].IsNull()) id = ds[0].AsInt();
  ds.Close();
  return id;
}

std::string RecordCopier::SelectField(WorkQuery& ds, std::string_view table,
                                      std::string_view column, int id) {
  // Closed before the early return, so no earlier cursor stays open even when id < 0.
  ds.Close();
  if (id < 0) return {};
  const db::Value params[] = {id};
  ds.Open("Select " + Str(column) + " From " + Str(table) + " Where ID=:ID", params);
  std::string text = ds.Next() ? ds[0].AsString() : std::string();
  ds.Close();
  return text;
}

std::string RecordCopier::BuildInsertSql(const WorkQuery& source, std::string_view table,
                                         const TableShape* target) {
  std::string names, markers;
  for (const auto& c : source.Columns()) {
    if (c.readOnly) continue;
    if (target) {
      const ColumnShape* column = target->Find(c.name);
      // For example, source columns ID, AD and a read-only TOPLAM, with AD absent from the target,
      // give "Insert Into T (ID) VALUES (:ID)".
      if (!column || column->computed) continue;
    }
    // Separators go before every name after the first, so the lists never start or end with a
    // comma.
    if (!names.empty()) {
      names += ",";
      markers += ",";
    }
    names += c.name;
    markers += ":" + c.name;
  }
  return "Insert Into " + Str(table) + " (" + names + ") VALUES (" + markers + ")";
}

std::string RecordCopier::InsertSqlFor(const WorkQuery& source, std::string_view table) {
  // The table is noted as filled before its shape is read for the column list.
  ctx_.TargetShapes.NoteFilled(table);
  return BuildInsertSql(source, table, &ctx_.TargetShapes.Of(ctx_.New.Transaction(), table));
}

std::string RecordCopier::Misfit(WorkQuery& ds, std::string_view table) {
  return InsertMisfit(ds.Statement(), ctx_.TargetShapes.Of(ds.Transaction(), table));
}

void RecordCopier::CopyFieldValues(const WorkQuery& source, WorkQuery& target,
                                   bool sharedColumnsOnly) {
  const db::Statement* from = source.CurrentStatement();
  // With no open statement there is no column list to match against.
  if (!from) throw std::logic_error(source.Role() + " has no statement");
  db::Statement& to = target.Statement();
  // The plan is cached per source statement, so marker matching runs once; each later row only
  // copies values by position.
  WorkQuery::BindPlan* plan = target.FindBindPlan(from);
  if (!plan) {
    // Marker names of the target statement, in marker order.
    const auto markers = db::ParseParameters(to.Sql()).names;
    WorkQuery::BindPlan fresh{from, from->Sql(), {}};
    for (const auto& c : from->Columns()) {
      // Every marker position with the column's name is kept, so a name used twice is set twice.
      std::vector<size_t> at;
      if (!c.readOnly) {
        const std::string name = db::AsciiUpper(c.name);
        for (size_t p = 0; p < markers.size(); ++p)
          if (markers[p] == name) at.push_back(p);
        if (at.empty() && !sharedColumnsOnly)
          throw db::DbError(0, 0, "the statement has no parameter :" + name + ": " + to.Sql());
      }
      // Read-only columns still get an entry, with an empty position list, so that plan index i
      // stays the row's column i.
      fresh.targets.push_back(std::move(at));
    }
    plan = &target.StoreBindPlan(std::move(fresh));
  }
  const auto& row = source.Row();
  for (size_t i = 0; i < plan->targets.size(); ++i)
    for (size_t p : plan->targets[i]) to.Set(p, row[i]);
}

int64_t RecordCopier::GetGenerator(WorkQuery& ds, std::string_view generator) {
  // Increment 0 reads the generator without moving it; only the first row returned is read.
  ds.Open("SELECT GEN_ID(" + Str(generator) + ", 0) FROM RDB$GENERATORS");
  const int64_t v = ds.Next() ? ds[0].AsInt64() : 0;
  ds.Close();
  return v;
}

void RecordCopier::SetGenerator(WorkQuery& ds, std::string_view generator, int64_t n) {
  ds.Execute("SET GENERATOR " + Str(generator) + " TO " + std::to_string(n));
  ds.Commit();
}

// The value + 1 that GetGenerator and SetGenerator would give, drawn in one step: prepared once
// per generator instead of a DDL statement per ID, and no ID is handed out twice.
int RecordCopier::NextId(WorkQuery& ds, std::string_view generator) {
  // RDB$DATABASE holds exactly one row, so the generator is incremented exactly once.
  ds.Open("SELECT GEN_ID(" + Str(generator) + ", 1) FROM RDB$DATABASE");
  const int64_t v = ds.Next() ? ds[0].AsInt64() : 0;
  ds.Close();
  ds.Commit();
  return static_cast<int>(v);
}

void RecordCopier::ExecUpdate(WorkQuery& ds, bool commit, std::string_view table,
                              std::string_view setClause, std::string_view where,
                              std::span<const db::Value> params) {
  std::string sql = "UPDATE " + Str(table) + " SET " + Str(setClause);
  // An empty where updates every row of the table.
  if (!where.empty()) sql += " WHERE " + Str(where);
  ds.Execute(sql, params);
  if (commit) ds.Commit();
}

std::vector<std::string> RecordCopier::ListTriggers(WorkQuery& ds, std::string_view table) {
  auto names = TriggerNames(ds, db::AsciiUpper(table));
  return names;
}

void RecordCopier::SetTriggers(WorkQuery& ds, const std::vector<std::string>& names, bool active) {
  ds.Close();
  SwitchTriggers(ds.Connection(), names, active);
}

bool RecordCopier::OptionOn(WorkQuery& ds, std::string_view table, const OptionNode* row,
                            bool switchTriggersOff, TriggerSwitch& triggers) {
  // With no option row the table counts as chosen.
  const bool on = row == nullptr || RowValue(*row) == words::kTransfer;
  // Triggers are switched only for a chosen table, so a skipped table keeps its triggers
  // untouched.
  if (on && switchTriggersOff) triggers.SwitchOff(ds.Connection(), ListTriggers(ds, table));
  return on;
}

void RecordCopier::RestoreTriggers(WorkQuery& ds, TriggerSwitch& triggers) {
  ds.Close();
  triggers.Restore();
}

void RecordCopier::FinishTable(WorkQuery& ds, std::string_view label, bool commit, bool ok) {
  ds.Close();
  if (!ok) {
    ctx_.Out.ReportLines.push_back(Str(label) + " tanımları aktarılamadı!");
    // Rollback and commit are attempted only on an active transaction.
    if (commit && ds.Connection().TransactionActive()) ds.Rollback();
  } else if (commit && ds.Connection().TransactionActive()) {
    ds.Commit();
  }
}

namespace {
// The table of "STK_FIS_HAR S": a statement may name its table with an alias.
std::string_view TableOf(std::string_view tableAndAlias) {
  // Without a blank, find gives npos and the whole string is the table name.
  return tableAndAlias.substr(0, tableAndAlias.find(' '));
}

constexpr const char* kRecInfoInsert =
    "INSERT INTO RECINFO (TABLEID,RECORDID,TIP,KULLANICI_ADI,ZAMAN) VALUES "
    "(:TABLEID,:RECORDID,'I',:KULLANICI_ADI,:ZAMAN)";
}  // namespace

std::string_view RecordCopier::RecInfoInsertSql() { return kRecInfoInsert; }

void RecordCopier::WriteRecInfo(WorkQuery& ds, int tableNo, int recordId) {
  // Bound in marker order TABLEID, RECORDID, KULLANICI_ADI, ZAMAN; TIP is the literal 'I' in the
  // text.
  const db::Value params[] = {tableNo, recordId, ctx_.In.TargetUser, db::Today()};
  ds.Execute(kRecInfoInsert, params);
}

void RecordCopier::UpdateWithProgress(WorkQuery& ds, std::string_view table,
                                      std::string_view setClause, std::string_view label,
                                      std::span<const db::Value> params, std::string_view where) {
  ctx_.Progress.Report({.info = Str(label) + " Güncelleniyor..."});
  TriggerSwitch triggers(ctx_.Out.Warnings);
  // The trigger list needs the bare table name, while the statement below keeps the alias its set
  // and where clauses may use.
  triggers.SwitchOff(ds.Connection(), ListTriggers(ds, TableOf(table)));
  db::Statement& s =
      ds.Prepare("update " + Str(table) + " set " + Str(setClause) + " Where " + Str(where));
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, DateOrText(params[i]));
  ds.ExecutePrepared();
  triggers.Restore();
}

void RecordCopier::DeleteWithProgress(WorkQuery& ds, std::string_view table, std::string_view where,
                                      bool countAsStep, std::string_view label,
                                      std::span<const db::Value> params) {
  if (countAsStep) {
    // An empty info text clears the label, so no text of the earlier step stays.
    ctx_.StartStep(Str(label) + " siliniyor..", "");
  }
  TriggerSwitch triggers(ctx_.Out.Warnings);
  triggers.SwitchOff(ds.Connection(), ListTriggers(ds, TableOf(table)));
  db::Statement& s = ds.Prepare("delete from " + Str(table) + " where " + Str(where));
  for (size_t i = 0; i < params.size(); ++i) s.Set(i, DateOrText(params[i]));
  ds.ExecutePrepared();
  triggers.Restore();
}

bool RecordCopier::CopyTable(std::string_view sourceTable, std::string_view targetTable,
                             bool switchTriggers, bool resyncGenerator, std::string_view generator,
                             std::string_view idColumn) {
  WorkQuery& from = ctx_.OldQuery;
  WorkQuery& to = ctx_.NewQuery;
  // The target table's own triggers: those are the ones that would fire, and a trigger the
  // source has and the target lacks cannot be switched there.
  const auto names = ListTriggers(to, targetTable);
  TriggerSwitch triggers(ctx_.Out.Warnings);
  if (switchTriggers) triggers.SwitchOff(to.Connection(), names);

  // The target is emptied and committed before any source row is read.
  to.Execute("DELETE FROM " + Str(targetTable));
  to.Commit();

  // The count gives the maximum of the current bar.
  from.Open("Select Count(*) From " + Str(sourceTable) + " ");
  const int n = from.Next() ? from[0].AsInt() : 0;
  from.Open("Select * From " + Str(sourceTable) + " ");
  const auto reading = from.Read();
  if (from.Next()) {
    // Over the columns both tables hold; a row that does not fit the target is named in the
    // report and the others are copied.
    const std::string insertSql = InsertSqlFor(from, targetTable);
    int i = 0;
    do {
      ++i;
      // The bar counts every source row read, including rows that are reported and not inserted.
      ctx_.Progress.ReportRow(i, n);
      to.Prepare(insertSql);
      CopyFieldValues(from, to, true);
      const std::string misfit = Misfit(to, targetTable);
      if (misfit.empty())
        to.ExecutePrepared();
      else
        ctx_.Out.ReportLines.push_back(RowNotCarried(targetTable, KeyText(from, idColumn), misfit));
      // Every 300th row read commits, skipped rows included, bounding the work left uncommitted.
      if (i % 300 == 0) to.Commit();
    } while (from.Next());
    to.Commit();
  }

  if (resyncGenerator) {
    to.Open("SELECT MAX(" + Str(idColumn) + ") FROM " + Str(targetTable));
    // An empty table has no largest ID: the generator starts again from 0.
    const int64_t m = to.Next() && !to[0].IsNull() ? to[0].AsInt64() : 0;
    to.Close();
    // Set to the largest ID, so a later GEN_ID(...,1) gives the next free ID.
    to.Execute("SET GENERATOR " + Str(generator) + " TO " + std::to_string(m));
    to.Commit();
  }
  // Reached only on success; after an exception the TriggerSwitch switches the triggers on again
  // when it is destroyed.
  triggers.Restore();
  return true;
}

std::string RecordCopier::NextDocumentNumber(WorkQuery& proc, int userId, int sectionId,
                                             int16_t documentType, int branchId) {
  try {
    // The short document type is widened to int for the parameter; the trailing 1 is PINCVALUE.
    const db::Value params[] = {userId, sectionId, int{documentType}, branchId, 1};
    const auto row = proc.Execute(
        "EXECUTE PROCEDURE GEN_NUMARA_VALUE(:PUSERID,:PBOLUMID,:PFISTIPI,:PSUBEID,:PINCVALUE)",
        params);
    const auto& columns = proc.Columns();
    // The output column is found by name in upper case; without a STARTVALUE column the number is
    // "0".
    for (size_t i = 0; i < columns.size() && i < row.size(); ++i)
      if (db::AsciiUpper(columns[i].name) == "STARTVALUE")
        return row[i].IsNull() ? "0" : row[i].AsString();
    return "0";
  } catch (const std::exception& e) {
    NoteIgnoredError(ctx_, "GEN_NUMARA_VALUE", e);
    return "0";  // the number is then drawn by hand in the voucher
  }
}

double RecordCopier::RoundDecimals(int digits, double value) {
  // For example, digits 0 and 2.5: x is 2.5, whole 2, trunc(0.5*2) adds 1, giving 3; -2.5 gives
  // -3; 2.4 gives trunc(0.8) = 0, so 2.
  const double scale = std::pow(10.0, digits);
  const double x = value * scale;
  const double whole = std::trunc(x);
  return (whole + std::trunc((x - whole) * 2)) / scale;
}

// A zero or negative a gives 0 instead of dividing.
double RecordCopier::SafeRatio(double a, double b) { return a > 0 ? b / a : 0; }

}  // namespace devir
