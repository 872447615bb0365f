// The file copy behind a movement run: the source database's file is copied to the new company's
// file while no database engine has it open. Firebird takes a lock (flock) on every database file
// it opens, exclusive or shared, and refuses to open a file locked by someone else ("Database
// already opened with engine instance, incompatible with current"). The copy takes that lock
// exclusively for its whole length: it gets it only when no engine (a server, or one embedded in
// this or another program) has the file open, so the file holds the database as its engine left
// it, and no engine can open and change it until the copy is done. The source is only read; a
// copy killed at any moment leaves it as it was (the kernel drops the lock) and at most a partial
// copy, which the next run removes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/database.h"

namespace devir {

// Bytes copied so far and in all. May throw to stop the copy (the partial copy is removed).
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// The source file is open in a database engine (someone is using the company).
class SourceInUse : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Copies the database file `sourceFile` to `destFile`, which must not exist, keeping the source's
// permission bits and, when run as root, its owner (so that a server account can open the copy).
// The caller has closed its own attachments to the source first. Throws SourceInUse while an
// engine has the source open, std::runtime_error (naming the file and the system's reason, e.g.
// "No space left on device") when it is no Firebird 3 database, in backup mode (its main file
// alone is not the database) or cannot be read or written. A partly written `destFile` is removed
// again; what cannot be removed goes to `warnings`.
void CopyDatabaseFile(const std::filesystem::path& sourceFile,
                      const std::filesystem::path& destFile, const CopyProgress& progress,
                      std::vector<std::string>& warnings);

// Checks that `file` starts with the header page of a Firebird 3 database that is not in backup
// mode; throws std::runtime_error naming the file otherwise. Reads only.
void CheckDatabaseHeader(const std::filesystem::path& file);

// Whether the database is in backup mode: the engine's state (MON$DATABASE.MON$BACKUP_STATE not
// 0), or its record of a backup mode (a difference file marked as backing up in RDB$FILES) left
// by an interrupted "END BACKUP".
bool InBackupMode(db::Transaction& tr);
// Ends a backup mode a killed copy of an earlier version left behind; true when there was one.
// Also ends one whose "BEGIN BACKUP" was killed after the engine had switched to the delta file
// but before its record in RDB$FILES was committed, which "END BACKUP" alone refuses ("not in
// the physical backup mode"): the mode is recorded again first, then ended (the delta merged).
bool EndLeftBackupMode(db::Transaction& tr);

}  // namespace devir
