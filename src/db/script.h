// Runs ";"-terminated scripts (PSQL bodies kept whole) statement by statement. DDL is committed
// with retaining after each statement, so later statements see what earlier ones created.
#pragma once

#include <string_view>

#include "db/database.h"

namespace devir::db {

// Throws DbError with the failing statement's number and first line added to the message.
void RunScript(Transaction& tr, std::string_view script);

}  // namespace devir::db
