// Where a run's database time goes, statement by statement: with DEVIR_SQL_PROFILE naming a file,
// every prepare, execute, open and fetch is timed under its statement's text, and the totals are
// written to that file (largest first) when the program ends. Without it, nothing is measured.
#pragma once

#include <chrono>
#include <string>

namespace devir::db {

enum class ProfiledCall { kPrepare, kExecute, kFetch };

bool StatementProfileOn();
void AddToStatementProfile(const std::string& sql, ProfiledCall call,
                           std::chrono::steady_clock::duration spent);
// The plan the engine chose for the statement, written beside its totals.
void AddPlanToStatementProfile(const std::string& sql, const char* plan);

// Times its scope against the statement when the profile is on.
class ProfiledScope {
 public:
  ProfiledScope(const std::string& sql, ProfiledCall call)
      : sql_(StatementProfileOn() ? &sql : nullptr), call_(call) {
    if (sql_) start_ = std::chrono::steady_clock::now();
  }
  ~ProfiledScope() {
    if (sql_) AddToStatementProfile(*sql_, call_, std::chrono::steady_clock::now() - start_);
  }
  ProfiledScope(const ProfiledScope&) = delete;
  ProfiledScope& operator=(const ProfiledScope&) = delete;

 private:
  const std::string* sql_;
  ProfiledCall call_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace devir::db
