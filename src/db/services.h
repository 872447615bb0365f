// The Services API: switching a database's forced writes while others may be attached.
// A local file goes through the engine in this process; "host:path" through that host's server.
#pragma once

#include <string>

#include "db/database.h"

namespace devir::db {

void SetForcedWrites(const std::string& database, bool on, const ConnectParams& params);
// Marks a database read-only or read-write (nobody may be attached).
void SetReadOnly(const std::string& database, bool readOnly, const ConnectParams& params);

// Whether forced writes are on, read from the database header.
bool ForcedWrites(Attachment& attachment);

}  // namespace devir::db
