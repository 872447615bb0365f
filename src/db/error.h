// The one error type of the database layer: the Firebird error code (the first code of the
// status vector, e.g. 335544344 for a file that cannot be opened), the SQL code and the text.
#pragma once

#include <stdexcept>
#include <string>

namespace devir::db {

class DbError : public std::runtime_error {
 public:
  DbError(long code, int sqlCode, const std::string& message)
      : std::runtime_error(message), code_(code), sqlCode_(sqlCode) {}

  long Code() const { return code_; }
  int SqlCode() const { return sqlCode_; }

 private:
  long code_;
  int sqlCode_;
};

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

}  // namespace devir::db
