// The connection parameters every attachment of the program uses: the database server account
// of the settings with the WIN1254 character set, and for a transfer run also the page cache it
// asks for. The database layer takes these as they are given; only the shell reads the settings.
#pragma once

#include "db/database.h"

namespace devir {

// The server account of the settings (the database's own page cache).
db::ConnectParams ServerAccount();
// The same with the page cache of the settings: a run rereads pages of large tables (the
// monthly totals above all).
db::ConnectParams TransferRunAccount();

}  // namespace devir
