/*
 * Collects per-statement timings into one process-wide table and writes it as tab-separated text
 * when that table is destroyed at program exit. The table reads DEVIR_SQL_PROFILE once, when first
 * used; if it is unset or empty, On() is false and Write does nothing. Add and AddPlan take a
 * mutex, so several threads can record into the same statement's totals.
 */
#include "db/statement_profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace devir::db {
namespace {

struct Totals {
  // Indexed by ProfiledCall: prepare, execute, fetch.
  double seconds[3] = {0, 0, 0};
  long long calls[3] = {0, 0, 0};
  std::string plan;
  double Sum() const { return seconds[0] + seconds[1] + seconds[2]; }
};

class StatementProfile {
 public:
  StatementProfile() {
    if (const char* file = std::getenv("DEVIR_SQL_PROFILE"); file != nullptr && *file) file_ = file;
  }
  ~StatementProfile() { Write(); }

  bool On() const { return !file_.empty(); }

  void Add(const std::string& sql, ProfiledCall call, double seconds) {
    std::lock_guard lock(mutex_);
    Totals& t = totals_[sql];
    t.seconds[static_cast<int>(call)] += seconds;
    ++t.calls[static_cast<int>(call)];
  }

  void AddPlan(const std::string& sql, const char* plan) {
    std::lock_guard lock(mutex_);
    Totals& t = totals_[sql];
    // Only the first non-null plan recorded for a statement is kept.
    if (t.plan.empty() && plan != nullptr) t.plan = plan;
  }

 private:
  void Write() {
    if (!On()) return;
    // Rows point at the map's keys rather than copying each statement's text.
    std::vector<std::pair<const std::string*, Totals>> rows;
    for (const auto& [sql, t] : totals_) rows.emplace_back(&sql, t);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.second.Sum() > b.second.Sum(); });
    FILE* out = std::fopen(file_.c_str(), "w");
    if (!out) return;
    std::fprintf(
        out, "total_s\tprepare_s\tprepares\texecute_s\texecutes\tfetch_s\tfetches\tsql\tplan\n");
    for (const auto& [sql, t] : rows) {
      // Newlines and tabs become spaces so each statement stays on one tab-separated line; %.300s
      // below cuts the text to 300 bytes.
      std::string text = *sql;
      std::replace(text.begin(), text.end(), '\n', ' ');
      std::replace(text.begin(), text.end(), '\t', ' ');
      std::string plan = t.plan;
      std::replace(plan.begin(), plan.end(), '\n', ' ');
      std::replace(plan.begin(), plan.end(), '\t', ' ');
      std::fprintf(out, "%.3f\t%.3f\t%lld\t%.3f\t%lld\t%.3f\t%lld\t%.300s\t%s\n", t.Sum(),
                   t.seconds[0], t.calls[0], t.seconds[1], t.calls[1], t.seconds[2], t.calls[2],
                   text.c_str(), plan.c_str());
    }
    std::fclose(out);
  }

  std::string file_;
  std::mutex mutex_;
  std::unordered_map<std::string, Totals> totals_;
};

// A function-local static, built on the first call and destroyed, which writes the file, at normal
// program exit.
StatementProfile& Profile() {
  static StatementProfile profile;
  return profile;
}

}  // namespace

void AddPlanToStatementProfile(const std::string& sql, const char* plan) {
  Profile().AddPlan(sql, plan);
}

bool StatementProfileOn() { return Profile().On(); }

void AddToStatementProfile(const std::string& sql, ProfiledCall call,
                           std::chrono::steady_clock::duration spent) {
  Profile().Add(sql, call, std::chrono::duration<double>(spent).count());
}

}  // namespace devir::db
