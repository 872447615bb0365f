// What the system reads from and writes to a company database besides its records: parameter
// sections (PARAMETRE through PARAMETRE_GET), the schema version and the transfer marks that
// GDBINFO keeps. Database failures surface as db::DbError.
#pragma once

#include <string>
#include <string_view>

#include "db/database.h"
#include "shell/name_value.h"

namespace devir {

// The section of general parameters (keys "22", "33", "34", "36", "44", "48").
inline constexpr int kGeneralParameters = 10000;

// The effective name=value lines of a section, as PARAMETRE_GET returns them.
NameValueLines ReadParameterSection(db::Transaction& tr, int section);

// A key of the general parameters read as a flag or a whole number (see name_value.h).
bool ParamFlag(db::Transaction& tr, std::string_view key);
int ParamInt(db::Transaction& tr, std::string_view key, int fallback);

// GDBINFO.VERSIYON; "" when GDBINFO has no row.
std::string ReadDatabaseVersion(db::Transaction& tr);

// GDBINFO.DEVIR keys of a cards run's target. "1000" is "1" once a first run completed there: a
// later run is a repeat run. "1000_GRUP" holds, while a first run is under way, GRUP_ID_GEN's
// value before it inserted code-less groups; it goes in the commit that writes "1000".
inline constexpr std::string_view kFirstRunDoneMark = "1000";
inline constexpr std::string_view kFirstRunGroupsMark = "1000_GRUP";

// The value of `key` among the name=value lines of GDBINFO.DEVIR; "" when missing.
std::string ReadTransferMark(db::Transaction& tr, std::string_view key);
// Sets `key` to `value` in GDBINFO.DEVIR (keeping the other lines) and commits with retaining.
// Throws std::runtime_error when GDBINFO has no row to hold the mark.
void WriteTransferMark(db::Transaction& tr, std::string_view key, std::string_view value);
// Removes the line of `key` from GDBINFO.DEVIR when it is there; commits with retaining when
// `commit` (otherwise the next commit, e.g. WriteTransferMark's, takes it along).
void ClearTransferMark(db::Transaction& tr, std::string_view key, bool commit = true);
// The end of a completed first cards run: "1000" written and "1000_GRUP" removed, in one commit.
void MarkFirstRunDone(db::Transaction& tr);

}  // namespace devir
