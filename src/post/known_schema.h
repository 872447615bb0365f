// The company schema this program carries (schema/company), as the known versions of what a
// company database may hold: the routines, the columns and the triggers a run's fast paths and
// assumptions were proved against. A company's own database is compared with these, never
// assumed to equal them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/routine_shape.h"

namespace devir {

// The known routine of that name, or null.
const db::RoutineShape* KnownRoutine(std::string_view name);
// The known columns of a table (empty when the schema has no such table).
const std::vector<db::ColumnType>& KnownColumns(std::string_view table);
// The known triggers of a table.
const std::vector<db::TriggerShape>& KnownTriggers(std::string_view table);

// The active triggers of `table` in the database that are not known ones (by name and body).
std::vector<std::string> UnknownTriggers(db::Transaction& tr, std::string_view table);

}  // namespace devir
