#include "support/validation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

namespace devir::test {

namespace {

std::string Gfix() {
  const std::string installed = "/usr/bin/gfix";
  return std::filesystem::exists(installed) ? installed : "/usr/lib/firebird/3.0/bin/gfix";
}

// gfix with `options` on `database`, as SYSDBA; what it printed, or why it could not run.
std::string RunGfix(const std::string& options, const std::string& database) {
  const char* password = std::getenv("DEVIR_SERVER_PASSWORD");
  const std::string command = Gfix() + " " + options + " -user SYSDBA -password '" +
                              (password != nullptr && *password ? password : "qovlinter") + "' '" +
                              database + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "gfix could not be started";
  std::string said;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = pclose(pipe);
  if (status != 0 && said.empty()) said = "gfix ended with " + std::to_string(status);
  return said;
}

// Whether `found` has counts and each is of one of `kinds`.
template <size_t N>
bool CountsOnlyOf(const std::string& found, const char* const (&kinds)[N]) {
  std::istringstream lines(found);
  bool counted = false;
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Number of ");
    if (at == std::string::npos) continue;
    counted = true;
    const std::string kind = line.substr(at + 10, line.find_first_of("\t:", at) - at - 10);
    if (std::none_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; }))
      return false;
  }
  return counted;
}

// What a sweep leaves: orphan pages, taken from the free pages and belonging to nothing; index
// pages whose split had not reached the parent page, which the index reaches through its
// siblings.
constexpr const char* kLeftAfterSweep[] = {"database page warnings", "index page warnings"};

}  // namespace

bool OnlyKindsAKillLeaves(const std::string& found) {
  static const char* const kinds[] = {"database page warnings", "pointer page warnings",
                                      "index page warnings", "index page errors"};
  return CountsOnlyOf(found, kinds);
}

std::string ValidationFindings(const std::string& database, bool update) {
  return RunGfix(update ? "-v -full" : "-v -full -n", database);
}

Validation ValidateAfterKill(const std::string& database) {
  Validation v;
  v.found = ValidationFindings(database);
  if (v.found.empty()) return v;
  v.knownKinds = OnlyKindsAKillLeaves(v.found);
  const std::string swept = RunGfix("-sweep", database);
  v.afterSweep = swept.empty() ? ValidationFindings(database) : "sweep: " + swept;
  v.harmlessLeft = v.afterSweep.empty() || CountsOnlyOf(v.afterSweep, kLeftAfterSweep);
  return v;
}

}  // namespace devir::test
