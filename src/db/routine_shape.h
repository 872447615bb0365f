// Stored routines and tables in a form two databases can be compared in: declared types as text,
// and routine bodies with comments, whitespace and letter case set aside. Read from a database's
// catalogue, or from the CREATE statement that defines them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace devir::db {

// Comments dropped, runs of whitespace kept as one space only between two word characters,
// letters upper-cased; quoted strings and names kept as written.
std::string NormalizedSql(std::string_view text);

// A declared type as a CREATE statement writes it ("INTEGER", "NUMERIC(15,4)", "VARCHAR(40)"),
// from the catalogue's RDB$FIELD_TYPE, sub-type, precision, scale and character length.
std::string TypeText(int fieldType, int subType, int precision, int scale, int charLength);

// A procedure or function: its parameters in order ("IN A INTEGER,OUT B SMALLINT", a function's
// result as "RETURNS DOUBLE PRECISION") and its body normalized; `body` is empty when the
// catalogue keeps no source (an external routine, or one whose source was removed).
struct RoutineShape {
  std::string parameters;
  std::string body;
  int inputs = 0;
  bool operator==(const RoutineShape&) const = default;
};

enum class RoutineKind { kProcedure, kFunction };

// The routine as the database holds it; nullopt when there is none of that name.
std::optional<RoutineShape> ReadRoutineShape(Transaction& tr, RoutineKind kind,
                                             std::string_view name);

// "CREATE [OR ALTER] PROCEDURE|FUNCTION name ... AS body": the routine's name (upper case) and
// shape; nullopt for any other statement.
struct RoutineDefinition {
  RoutineKind kind;
  std::string name;
  RoutineShape shape;
};
std::optional<RoutineDefinition> ParseRoutineDefinition(std::string_view statement);

// The names of a routine's inputs in order, from a shape's parameter text.
std::vector<std::string> InputNames(std::string_view parameters);

// A table's columns with their types, in position order.
struct ColumnType {
  std::string name;
  std::string type;
  bool operator==(const ColumnType&) const = default;
};
std::vector<ColumnType> ReadColumnTypes(Transaction& tr, std::string_view table);
// "CREATE TABLE name (...)": the table's name and its columns; nullopt for any other statement.
std::optional<std::pair<std::string, std::vector<ColumnType>>> ParseTableDefinition(
    std::string_view statement);

// A trigger: its name and its body normalized (empty when the catalogue keeps no source).
struct TriggerShape {
  std::string name;
  std::string body;
  bool operator==(const TriggerShape&) const = default;
};
// The table's active triggers, by name (system triggers left out).
std::vector<TriggerShape> ActiveTriggers(Transaction& tr, std::string_view table);
// "CREATE [OR ALTER] TRIGGER name FOR table ... AS body": the table's name and the trigger;
// nullopt for any other statement.
std::optional<std::pair<std::string, TriggerShape>> ParseTriggerDefinition(
    std::string_view statement);

}  // namespace devir::db
