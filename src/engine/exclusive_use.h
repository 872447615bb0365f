// Whether a company database is free for a run: no other attachment (a server lists one user name
// per attachment) and no other process holding the file (an embedded engine locks the file it
// opens, so that another process cannot open it at all).
#pragma once

#include <string>

#include "db/database.h"

namespace devir {

// True for the error of opening a database file another process holds.
bool IsHeldByAnotherProcess(const db::DbError& error);

// True when the database cannot be opened because another process holds its file; other
// failures to open it propagate.
bool HeldByAnotherProcess(const std::string& database);

// True when the database reports more attached users than `ownAttachments` of this process.
bool UsedByOthers(db::Attachment& attachment, size_t ownAttachments = 1);

}  // namespace devir
