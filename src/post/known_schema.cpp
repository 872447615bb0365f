/*
 * Reads the embedded scripts under "schema/company/" once into maps of routine shapes, table
 * column types and trigger shapes per table, then answers lookups by name. UnknownTriggers
 * compares a table's active triggers, read through a transaction, with the known ones.
 */
#include "post/known_schema.h"

#include <algorithm>
#include <map>

#include "db/sql_text.h"
#include "shell/embedded_files.h"

namespace devir {

namespace {

struct KnownSchema {
  // std::less<> lets find take a std::string_view without building a std::string.
  std::map<std::string, db::RoutineShape, std::less<>> routines;
  std::map<std::string, std::vector<db::ColumnType>, std::less<>> tables;
  std::map<std::string, std::vector<db::TriggerShape>, std::less<>> triggers;  // by table
};

const KnownSchema& Schema() {
  // A function-local static is built on the first call only; later calls share it.
  static const KnownSchema schema = [] {
    KnownSchema k;
    for (const std::string& file : EmbeddedFileNames("schema/company/"))
      for (const std::string& statement : db::SplitScript(EmbeddedFileText(file))) {
        // Each statement is tried as a routine, then a table, then a trigger; a statement that is
        // none of these is skipped. A later routine or table of the same name replaces the earlier
        // one, while triggers collect per table.
        if (auto routine = db::ParseRoutineDefinition(statement))
          k.routines[routine->name] = std::move(routine->shape);
        else if (auto table = db::ParseTableDefinition(statement))
          k.tables[table->first] = std::move(table->second);
        else if (auto trigger = db::ParseTriggerDefinition(statement))
          k.triggers[trigger->first].push_back(std::move(trigger->second));
      }
    return k;
  }();
  return schema;
}

template <typename Map>
const typename Map::mapped_type& Find(const Map& map, std::string_view key) {
  // A missing key yields one shared empty value, so an unknown table gives an empty list rather
  // than an error.
  static const typename Map::mapped_type none{};
  const auto it = map.find(key);
  return it == map.end() ? none : it->second;
}

}  // namespace

const db::RoutineShape* KnownRoutine(std::string_view name) {
  const auto it = Schema().routines.find(name);
  return it == Schema().routines.end() ? nullptr : &it->second;
}

const std::vector<db::ColumnType>& KnownColumns(std::string_view table) {
  return Find(Schema().tables, table);
}

const std::vector<db::TriggerShape>& KnownTriggers(std::string_view table) {
  return Find(Schema().triggers, table);
}

std::vector<std::string> UnknownTriggers(db::Transaction& tr, std::string_view table) {
  const std::vector<db::TriggerShape>& known = KnownTriggers(table);
  std::vector<std::string> unknown;
  // An active trigger is known only when it equals a known shape in full; only its name is
  // reported.
  for (const db::TriggerShape& trigger : db::ActiveTriggers(tr, table))
    if (std::find(known.begin(), known.end(), trigger) == known.end())
      unknown.push_back(trigger.name);
  return unknown;
}

}  // namespace devir
