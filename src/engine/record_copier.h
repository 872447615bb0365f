// The record-copy operations every phase is written with: count and open source rows, match a
// target row by key, build and fill an INSERT from a cursor's columns, draw IDs from generators,
// switch a table's triggers, finish a table, audit rows, updates and deletes with progress,
// whole-table copies and document numbers.
//
// Each operation works on the work dataset given first: it closes that dataset's cursor, sets its
// SQL text and runs or opens it. "Commit" always means commit with retaining. Database errors
// propagate as db::DbError; only NextDocumentNumber turns a failure into a value. Values go into
// the statements as parameters; statements are prepared once per dataset and text and reused.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/value.h"
#include "engine/table_shape.h"
#include "engine/trigger_switch.h"
#include "engine/work_query.h"

namespace devir {

struct TransferContext;
struct OptionNode;

class RecordCopier {
 public:
  explicit RecordCopier(TransferContext& ctx) : ctx_(ctx) {}

  // "Select * from <table> Where <where>"; callers pass "1=1" for every row. Call Next() on the
  // dataset to reach the first row.
  void OpenTable(WorkQuery& ds, std::string_view table, std::string_view where);
  // Opens the given SELECT; the dataset is returned for chaining.
  WorkQuery& OpenSelect(WorkQuery& ds, std::string_view sql,
                        std::span<const db::Value> params = {});
  // "Select Count(*) From <table>" followed by " Where <where>" when where is not empty.
  int CountRows(WorkQuery& ds, std::string_view table, std::string_view where = {});
  // "Select <idColumn> From <table> Where <where>" with `values` bound to the markers ("?" or
  // ":NAME") by position, as text; the first row's first column, or -1 for NULL or no row. A
  // value longer than the table's column of the marker's name equals no row.
  int LookupId(WorkQuery& ds, std::string_view table, std::string_view where,
               std::string_view idColumn, std::span<const db::Value> values);
  // The column of row `id` as text; "" when id < 0 (and when there is no such row).
  std::string SelectField(WorkQuery& ds, std::string_view table, std::string_view column, int id);

  // "Insert Into <table> (c1,c2,...) VALUES (:c1,:c2,...)" over the cursor's columns that are
  // not read-only (expressions, computed columns), in column order; with `target`, only over
  // those the target's table holds as columns it does not compute.
  static std::string BuildInsertSql(const WorkQuery& source, std::string_view table,
                                    const TableShape* target = nullptr);
  // BuildInsertSql over the target's own `table` as the run's target connection holds it: a
  // column only the source has stays behind (the run's checks said so before), and the table is
  // noted as filled from the source's columns.
  std::string InsertSqlFor(const WorkQuery& source, std::string_view table);
  // Sets each parameter of the target's current statement named like a writable column of the
  // source's current row to that column's value, type and scale kept. Throws DbError when the
  // statement lacks such a parameter, unless `sharedColumnsOnly` (a statement of InsertSqlFor).
  static void CopyFieldValues(const WorkQuery& source, WorkQuery& target,
                              bool sharedColumnsOnly = false);
  // Why the values bound to the INSERT on `ds` cannot go into the target's `table` as a row
  // (InsertMisfit); empty when they fit.
  std::string Misfit(WorkQuery& ds, std::string_view table);

  // "SELECT GEN_ID(<generator>, 0) FROM RDB$GENERATORS": the generator's value.
  int64_t GetGenerator(WorkQuery& ds, std::string_view generator);
  // "SET GENERATOR <generator> TO <n>", then commit.
  void SetGenerator(WorkQuery& ds, std::string_view generator, int64_t n);
  // The generator's value + 1, which it is set to; commits the dataset's transaction.
  int NextId(WorkQuery& ds, std::string_view generator);

  // "UPDATE <table> SET <set>" + " WHERE <where>" when given; commits when `commit` is set.
  void ExecUpdate(WorkQuery& ds, bool commit, std::string_view table, std::string_view setClause,
                  std::string_view where = {}, std::span<const db::Value> params = {});

  // Triggers of a table (name in upper case), except those beginning with "CHECK".
  std::vector<std::string> ListTriggers(WorkQuery& ds, std::string_view table);
  // "ALTER TRIGGER <name> ACTIVE|INACTIVE" for each, committing after each; journaled.
  void SetTriggers(WorkQuery& ds, const std::vector<std::string>& names, bool active);

  // True when `row` is absent (nullptr) or its value is "Aktarılacak". When true and
  // `switchTriggersOff`, the table's triggers are switched off and handed to `triggers`, which
  // switches them on again in RestoreTriggers or, after an error, when it is destroyed.
  bool OptionOn(WorkQuery& ds, std::string_view table, const OptionNode* row,
                bool switchTriggersOff, TriggerSwitch& triggers);
  // Switches the handed-back triggers on again and forgets them.
  void RestoreTriggers(WorkQuery& ds, TriggerSwitch& triggers);

  // The end of a table: when not ok, "<label> tanımları aktarılamadı!" goes to the report and
  // the dataset's transaction is rolled back (when `commit` and it is active); when ok, it is
  // committed (when `commit` and it is active).
  void FinishTable(WorkQuery& ds, std::string_view label, bool commit, bool ok);

  // An audit row: RECINFO (TABLEID, RECORDID, TIP 'I', KULLANICI_ADI TargetUser, ZAMAN today).
  // No commit of its own.
  void WriteRecInfo(WorkQuery& ds, int tableNo, int recordId);
  static std::string_view RecInfoInsertSql();

  // "update <table> set <set> Where <where>" with the table's triggers off meanwhile; the info
  // text shows "<label> Güncelleniyor...". Parameters are bound by position: a Date value as a
  // date, every other value as text.
  void UpdateWithProgress(WorkQuery& ds, std::string_view table, std::string_view setClause,
                          std::string_view label, std::span<const db::Value> params,
                          std::string_view where);
  // "delete from <table> where <where>" with the triggers of <table> up to its first blank off
  // meanwhile ("ODEMETAHSILAT O" switches those of ODEMETAHSILAT). Counted as a step: the step
  // counter grows and the part text shows "<label> siliniyor..".
  void DeleteWithProgress(WorkQuery& ds, std::string_view table, std::string_view where,
                          bool countAsStep, std::string_view label,
                          std::span<const db::Value> params = {});

  // Replaces the target table by the source table's rows through OldQuery/NewQuery, committing
  // every 300 rows and at the end; optionally with the target's triggers off and the generator
  // set to the target's largest ID afterwards (0 for an empty table). True; errors propagate,
  // with the triggers on again.
  bool CopyTable(std::string_view sourceTable, std::string_view targetTable, bool switchTriggers,
                 bool resyncGenerator, std::string_view generator = {},
                 std::string_view idColumn = "ID");

  // The next document number from the target's GEN_NUMARA_VALUE (PUSERID, PBOLUMID, PFISTIPI,
  // PSUBEID, PINCVALUE 1) as text; "0" when the call fails for any reason.
  std::string NextDocumentNumber(WorkQuery& proc, int userId, int sectionId, int16_t documentType,
                                 int branchId);

  // (Int(v*10^d) + Int(Frac(v*10^d)*2)) / 10^d: half away from zero, Int/Frac toward zero.
  static double RoundDecimals(int digits, double value);
  // b / a when a > 0, else 0.
  static double SafeRatio(double a, double b);

 private:
  TransferContext& ctx_;
};

}  // namespace devir
