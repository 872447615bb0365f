// The file copy behind a movement run: the source database is copied to the new company's file
// while others may still write to it. For the copy the source is put into backup mode
// ("ALTER DATABASE BEGIN BACKUP"): its main file then stays as it was at that moment while changes
// go to a delta file beside it. After the copy the backup mode ends ("END BACKUP", which merges
// the delta) and the copy, which still carries the backup mark in its header, is marked as a
// normal database, as `nbackup -F` does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/database.h"

namespace devir {

// Bytes copied so far and in all.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Copies `sourceFile`, the file of the database reached at `connectPath`, to `destFile` (replaced
// when it exists), keeping the source's permission bits and, when run as root, its owner (so that
// a server account can open the copy). Throws (DbError or std::runtime_error) when the backup mode
// cannot be entered or the copy fails; a partly written `destFile` is removed again. What cannot
// be put right on the way out (the backup mode left on, a partial file left) goes to `warnings`.
void CopyDatabaseFile(const std::string& connectPath, const std::filesystem::path& sourceFile,
                      const std::filesystem::path& destFile, const CopyProgress& progress,
                      std::vector<std::string>& warnings);

// Clears the backup mark of a database file copied while its database was in backup mode.
// Nothing happens when the file carries no mark. Throws std::runtime_error for a file that is not
// a Firebird 3 database or that stands in the middle of a merge.
void MarkCopyAsNormal(const std::filesystem::path& file);

// Whether the database is in backup mode (MON$DATABASE.MON$BACKUP_STATE not 0).
bool InBackupMode(db::Transaction& tr);
// Ends a backup mode a killed copy left behind; true when there was one.
bool EndLeftBackupMode(db::Transaction& tr);

}  // namespace devir
