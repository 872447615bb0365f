// Databases for tests: a private folder per test and copies of the template databases that
// `devir make-templates` builds once per test run (the "templates" ctest fixture).
#pragma once

#include <filesystem>
#include <string>

#include "db/database.h"

namespace devir::test {

// A fresh folder under /tmp, removed with its contents at the end of the scope. `shared` makes
// it readable and writable for the Firebird server's own account, for tests through a server.
class TempDir {
 public:
  explicit TempDir(bool shared = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Copies template "company.fdb" or "integration.fdb" to `dest`; throws when the template is
// missing (run the tests through ctest, which builds it first).
void CopyTemplate(const std::string& templateName, const std::string& dest);

// Hands a database file to the server's account, so that a server can open it.
void ShareWithServer(const std::string& file);

// The private test server scripts/test starts (scripts/fbserver): DEVIR_TEST_SERVER, as
// "localhost/PORT". "localhost/PORT:" + file when it answers; throws otherwise.
std::string TestServer();
std::string ThroughServer(const std::string& file);
bool ServerListening();

// The text of a file under tests/.
std::string ReadTestFile(const std::string& relative);

}  // namespace devir::test

namespace devir::test {

// True when every line of a run's report is that of a step whose routine is not built yet: a run
// that carries nothing else wrong reports only those (and nothing once every routine is built).
bool OnlyStepsNotBuilt(const std::vector<std::string>& reportLines);
// The same over a saved report file (one line each).
bool OnlyStepsNotBuilt(const std::string& reportText);

}  // namespace devir::test
