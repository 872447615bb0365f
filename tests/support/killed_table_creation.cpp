#include "support/killed_table_creation.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "shell/server_account.h"

extern char** environ;

namespace {

// Page writes of the commit under way; the write numbered dieAt kills the process before it
// reaches the file (0: none does).
std::atomic<bool> armed{false};
std::atomic<long> writes{0};
std::atomic<long> dieAt{0};

}  // namespace

// The engine loaded by this program writes its pages through this one.
extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t bytes, __off64_t offset) {
  using PWrite = ssize_t (*)(int, const void*, size_t, __off64_t);
  static const PWrite write = reinterpret_cast<PWrite>(::dlsym(RTLD_NEXT, "pwrite64"));
  if (armed && ++writes == dieAt) ::raise(SIGKILL);
  return write(fd, buffer, bytes, offset);
}

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileVariable = "DEVIR_TEST_KILLED_CREATION_FILE";
constexpr const char* kDieAtVariable = "DEVIR_TEST_KILLED_CREATION_AT";
constexpr const char* kCreation =
    "CREATE TABLE T_OLDU (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(20))";

std::string WritesFile(const std::string& file) { return file + ".writes"; }

// In the program started again: creates the table on `file` and commits, dying at write
// `at` of the commit; a commit with fewer writes completes and leaves their number beside.
[[noreturn]] void CreateAndDie(const std::string& file, long at) {
  try {
    db::Attachment att = db::Attachment::Open(file, ServerAccount());
    db::Transaction tr(att);
    tr.Execute(kCreation);
    dieAt = at;
    armed = true;
    tr.Commit();
    armed = false;
    std::ofstream(WritesFile(file)) << writes.load();
    att.Close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    ::_exit(1);
  }
  ::_exit(0);
}

// Runs the current test in this program started again, as CreateAndDie(file, at). True when
// the program was killed.
bool KilledInAnotherRun(const std::string& file, long at, const std::string& log) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) throw std::runtime_error("CompanyWithKilledTableCreation outside a test");
  std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string fileVariable = std::string(kFileVariable) + "=" + file;
  std::string atVariable = std::string(kDieAtVariable) + "=" + std::to_string(at);
  std::string program = "/proc/self/exe";
  std::vector<char*> env{fileVariable.data(), atVariable.data()};
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(nullptr);
  char* argv[] = {program.data(), filter.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start the test program again");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
  std::ifstream in(log);
  throw std::runtime_error("the table creation failed otherwise: " +
                           std::string(std::istreambuf_iterator<char>(in), {}));
}

bool TableThere(const std::string& file) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  bool there = false;
  {
    db::Transaction tr(att);
    there =
        !tr.QueryValue("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_OLDU'").IsNull();
    tr.Commit();
  }
  att.Close();
  return there;
}

// Kills the creation at each write of its commit, from the last one back, until a copy holds
// the table's pages without the table. The engine writes the pages it gave the table before
// the commit's own record, so the last writes are the likeliest.
std::string MakeOnce(const TempDir& made) {
  const std::string log = made.File("child.log");
  const std::string counted = made.File("counted.fdb");
  CopyTemplate("company.fdb", counted);
  if (KilledInAnotherRun(counted, 0, log)) throw std::runtime_error("killed without being asked");
  long total = 0;
  std::ifstream(WritesFile(counted)) >> total;
  for (long at = total; at >= 1; --at) {
    const std::string file = made.File("killed" + std::to_string(at) + ".fdb");
    CopyTemplate("company.fdb", file);
    if (KilledInAnotherRun(file, at, log) && !TableThere(file) && HasLeftTablePages(file))
      return file;
  }
  throw std::runtime_error("none of the " + std::to_string(total) +
                           " page writes of a table creation's commit left its pages when killed");
}

}  // namespace

bool HasLeftTablePages(const std::string& file) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  bool left = false;
  {
    db::Transaction tr(att);
    left = tr.QueryValue(
                 "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT "
                 "RDB$RELATION_ID FROM RDB$DATABASE) AND NOT EXISTS (SELECT 1 FROM "
                 "RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)")
               .AsInt() > 0;
    tr.Commit();
  }
  att.Close();
  return left;
}

std::string CompanyWithKilledTableCreation(const TempDir& dir) {
  if (const char* file = std::getenv(kFileVariable)) {
    std::error_code ec;
    fs::remove_all(dir.Path(), ec);  // this run's own folder: the kill leaves none behind
    CreateAndDie(file, std::atol(std::getenv(kDieAtVariable)));
  }
  // Made once per test program, copied for every test.
  static TempDir made;
  static const std::string killed = MakeOnce(made);
  const std::string copy = dir.File("killed_creation.fdb");
  fs::copy_file(killed, copy);
  return copy;
}

}  // namespace devir::test
