// Creating empty databases of the suite's schema: a company database (every table, generator,
// trigger and routine the tool relies on) and the integration database with the company list.
#pragma once

#include <string>

#include "db/database.h"

namespace devir {

// Create `path` and load the schema into it. Throws DbError naming the failing statement;
// a database left half-built is dropped again.
db::Attachment CreateCompanyDatabase(const std::string& path);
db::Attachment CreateIntegrationDatabase(const std::string& path);

// Loads the built-in schema files under `prefix` ("schema/company/") in name order.
void LoadSchema(db::Attachment& att, const std::string& prefix);

}  // namespace devir
