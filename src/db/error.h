// The one error type of the database layer: the Firebird error code (the first code of the
// status vector, e.g. 335544344 for a file that cannot be opened), the SQL code and the text.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace devir::db {

class DbError : public std::runtime_error {
 public:
  DbError(long code, int sqlCode, const std::string& message)
      : std::runtime_error(message), code_(code), sqlCode_(sqlCode) {}

  long Code() const { return code_; }
  int SqlCode() const { return sqlCode_; }
  // The database the failed call worked on, as it was opened ("" when not known).
  const std::string& Database() const { return database_; }
  void SetDatabase(std::string database) { database_ = std::move(database); }

 private:
  long code_;
  int sqlCode_;
  std::string database_;
};

// The message on one line: Firebird's status texts come as several lines ("-" before each
// continuation), which a log or terminal line should not break up.
inline std::string OneLine(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') continue;
    if (text[i] == '\n') {
      while (i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == ' ')) ++i;
      if (!out.empty() && i + 1 < text.size()) out += "; ";
      continue;
    }
    out += text[i];
  }
  return out;
}

// Well-known codes the system reacts to.
namespace codes {
inline constexpr long kIoError = 335544344;          // isc_io_error: file cannot be opened
inline constexpr long kLoginFailed = 335544472;      // isc_login
inline constexpr long kUniqueViolation = 335544665;  // isc_unique_key_violation
inline constexpr long kDeadlock = 335544336;         // isc_deadlock (also lock conflicts)
inline constexpr long kLockConflict = 335544345;     // isc_lock_conflict
inline constexpr long kDsqlError = 335544569;        // isc_dsql_error: syntax and friends
inline constexpr long kDatabaseInUse = 335544351;    // isc_no_meta_update ("object in use")
inline constexpr long kConversion = 335544334;       // isc_convert_error
}  // namespace codes

// True for the error of opening a database file that another process holds: an embedded engine
// locks the file it opens ('I/O error during "lock" operation for file ...', followed by
// "Database already opened with engine instance, incompatible with current").
inline bool FileHeldByAnotherProcess(const DbError& error) {
  const std::string_view text = error.what();
  return error.Code() == codes::kIoError &&
         (text.find("\"lock\" operation") != std::string_view::npos ||
          text.find("already opened") != std::string_view::npos);
}

// True when the engine could not write a page of the database (a full disk, a failing device):
// whatever the statement did is not in the file, and the next statement meets the same. The
// engine may put another error in front, e.g. "Error during savepoint backout - transaction
// invalidated" when undoing the statement met the same page.
inline bool PageWriteFailed(const DbError& error) {
  const std::string_view text = error.what();
  return (error.Code() == codes::kIoError &&
          (text.find("\"write\" operation") != std::string_view::npos ||
           text.find("No space left on device") != std::string_view::npos)) ||
         text.find("I/O error during \"write\" operation") != std::string_view::npos;
}

}  // namespace devir::db
