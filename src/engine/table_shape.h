// The shape of a company database's own tables as a run relies on it: which columns a table has,
// how many characters a text column takes, which columns every insert must give a value. An
// installation's database is the suite's, not ours: it may have columns, triggers and tables of
// its own, columns of other widths, and lack a table. The copies build their statements over the
// columns both databases hold and check each row against the target before writing it; the
// run's checks compare both databases over the tables the run will write (RunTable) and refuse
// before writing what no statement of the run could fill.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/database.h"

namespace devir {

struct ColumnShape {
  std::string name;
  bool text = false;  // CHAR or VARCHAR
  int length = 0;     // characters a text column takes
  bool notNull = false;
  bool hasDefault = false;  // a default value or an identity
  bool computed = false;
  // Every insert must give it a value: NOT NULL, no default, not computed.
  bool Required() const { return notNull && !hasDefault && !computed; }
};

struct TableShape {
  std::string table;
  bool exists = false;
  std::vector<ColumnShape> columns;  // in column order
  // The column of that name (case-insensitive), or nullptr.
  const ColumnShape* Find(std::string_view column) const;

 private:
  friend TableShape ReadTableShape(db::Transaction& tr, std::string_view table);
  std::unordered_map<std::string, size_t> index_;  // upper-case name -> place in `columns`
};

// The table's columns as the database's metadata describes them; `exists` false when there is no
// such table (or view).
TableShape ReadTableShape(db::Transaction& tr, std::string_view table);

// Columns of the table that an active trigger before insert assigns (NEW.<column> = ...), as its
// source text shows: a required column such a trigger fills needs no value from the run while
// the table's triggers stay on.
std::set<std::string> ColumnsFilledByTriggers(db::Transaction& tr, std::string_view table);

// The shapes of one database's tables read once per run (the run changes no table of the
// suite), and the tables the copies filled from the source's columns.
class TableShapes {
 public:
  const TableShape& Of(db::Transaction& tr, std::string_view table);
  bool Exists(db::Transaction& tr, std::string_view table) { return Of(tr, table).exists; }
  void NoteFilled(std::string_view table) { filled_.insert(std::string(table)); }
  const std::set<std::string>& Filled() const { return filled_; }
  void Clear() {
    shapes_.clear();
    filled_.clear();
  }

 private:
  std::map<std::string, TableShape> shapes_;
  std::set<std::string> filled_;
};

// Why a value cannot go into a column of the target: a text longer than the column takes
// ("KOD 45 karakter, hedefte en çok 30"), or no value for a NOT NULL column ("ADI boş, hedefte
// boş geçilemez"); empty when it fits. Trailing blanks do not count, as the database drops them.
std::string Misfit(const ColumnShape& column, const db::Value& value);
// The first misfit of the values bound to an INSERT's ":COLUMN" markers against the target
// table; empty when every value fits.
std::string InsertMisfit(const db::Statement& insert, const TableShape& target);

// ---- What a run writes -----------------------------------------------------------------------

// A table a run writes, as the run's checks and the pre-flight check compare it.
struct RunTable {
  enum class Filling {
    kSourceColumns,  // rows of the source's table of the same name, over the columns both hold
    kOwnColumns,     // the run's own INSERT with `columns`
  };
  std::string table;
  Filling filling = Filling::kSourceColumns;
  std::vector<std::string> columns;  // kOwnColumns: the columns the run's INSERT gives
  std::string filter = "1=1";        // kSourceColumns: the source rows the run carries
  std::string key;                   // the column that names a row (a card's code); "" : ID
  std::string option;                // the option row it is written under ("" : always)
};

// The column names of an "INSERT INTO T (A, B, ...) VALUES ..." text, upper case.
std::vector<std::string> InsertColumns(std::string_view insertSql);

// What the run's checks find comparing source and target over the tables the run writes. For a
// movement run the target is the copy of the source: pass the source twice.
struct ShapeFinding {
  enum class Kind {
    kRefusal,        // the run would fail writing the table: it is refused before writing
    kValuesDropped,  // a column only the source has holds values the run does not carry
  };
  Kind kind;
  std::string table, column;
  std::string text;  // the line the run and the pre-flight check show
};
std::vector<ShapeFinding> CompareShapes(db::Transaction& source, db::Transaction& target,
                                        std::span<const RunTable> tables);

// Rows of a source-filled table that do not fit the target as new rows (a text longer than the
// target column takes, NULL for a column the target requires): the key (or ID) and the misfit.
struct RowMisfit {
  std::string key;
  std::string column;
  std::string why;
};
std::vector<RowMisfit> RowsThatDoNotFit(db::Transaction& source, db::Transaction& target,
                                        const RunTable& table);

// An identifier of the metadata quoted for a statement ("A""B" for A"B).
std::string QuotedName(std::string_view name);

}  // namespace devir
