/*
 * Kills database work at a chosen page write by running the current test again in a child process.
 * The exported pwrite64 wrapper counts page writes only while armed and raises SIGKILL at write
 * dieAt. The child gets its file and write number from two environment variables. When
 * KillAtWrite's constructor sees them, it does the work and exits instead of going on with the
 * test. The parent first runs the work with dieAt 0 to learn its write count from the ".writes"
 * file, then KilledAt kills a fresh copy of the prepared database at a given write.
 */
#include "support/kill_at_write.h"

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
#include <utility>

#include "shell/server_account.h"

extern char** environ;

namespace {

// Page writes while armed; the write numbered dieAt kills the process before it reaches the
// file (0: none does).
std::atomic<bool> armed{false};
std::atomic<long> writes{0};
// Zero never matches, since ++writes yields at least 1.
std::atomic<long> dieAt{0};

}  // namespace

// The engine loaded by this program writes its pages through this one.
extern "C" ssize_t pwrite64(int fd, const void* buffer, size_t bytes, __off64_t offset) {
  using PWrite = ssize_t (*)(int, const void*, size_t, __off64_t);
  static const PWrite write = reinterpret_cast<PWrite>(::dlsym(RTLD_NEXT, "pwrite64"));
  // The increment happens only while armed, so writes counts the work's own writes; with dieAt 3
  // the first two pass and the third raises SIGKILL, which cannot be caught, so that page never
  // reaches the file.
  if (armed && ++writes == dieAt) ::raise(SIGKILL);
  return write(fd, buffer, bytes, offset);
}

namespace devir::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileVariable = "DEVIR_TEST_KILL_FILE";
constexpr const char* kDieAtVariable = "DEVIR_TEST_KILL_AT";

std::string WritesFile(const std::string& file) { return file + ".writes"; }

// In the program started again: does the work on `file`, dying at its write `at`; work with
// fewer writes completes and leaves their number beside the file.
[[noreturn]] void WorkAndDie(const DatabaseWork& work, const std::string& file, long at) {
  try {
    // dieAt is set before armed, so no armed write compares against an older value.
    dieAt = at;
    armed = true;
    work(file);
    armed = false;
    // Reached only when the work completed unkilled; the parent reads this number as writes_.
    std::ofstream(WritesFile(file)) << writes.load();
  } catch (const std::exception& e) {
    // Standard error goes to the log, whose text the parent puts in its exception.
    std::fprintf(stderr, "%s\n", e.what());
    ::_exit(1);
  }
  ::_exit(0);
}

// Runs the current test in this program started again, as WorkAndDie(file, at). True when the
// program was killed.
bool KilledInAnotherRun(const std::string& file, long at, const std::string& log) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) throw std::runtime_error("KillAtWrite outside a test");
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
  // Descriptor 2 becomes a copy of 1, so both output streams land in the truncated log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start the test program again");
  int status = 0;
  ::waitpid(pid, &status, 0);
  // SIGKILL means the wrapper killed it; a zero exit means the work completed first; any other end
  // throws with the log's text.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return false;
  std::ifstream in(log);
  throw std::runtime_error("the work failed otherwise: " +
                           std::string(std::istreambuf_iterator<char>(in), {}));
}

template <typename Read>
auto OnDatabase(const std::string& file, Read read) {
  db::Attachment att = db::Attachment::Open(file, ServerAccount());
  // Made by default so it can be assigned inside the block; the transaction is committed and
  // destroyed before the attachment closes.
  decltype(read(std::declval<db::Transaction&>())) result{};
  {
    db::Transaction tr(att);
    result = read(tr);
    tr.Commit();
  }
  att.Close();
  return result;
}

}  // namespace

KillAtWrite::KillAtWrite(const TempDir& dir, const DatabaseWork& prepare, DatabaseWork work)
    : dir_(dir), work_(std::move(work)), prepared_(dir.File("prepared.fdb")) {
  // Only the child has this variable, and there the constructor never returns.
  if (const char* file = std::getenv(kFileVariable)) {
    std::error_code ec;
    fs::remove_all(dir.Path(), ec);  // this run's own folder: the kill leaves none behind
    WorkAndDie(work_, file, std::atol(std::getenv(kDieAtVariable)));
  }
  CopyTemplate("company.fdb", prepared_);
  if (prepare) prepare(prepared_);
  const std::string counted = dir.File("counted.fdb");
  fs::copy_file(prepared_, counted);
  // At write 0 the wrapper never kills, so a kill here is unexpected; a completed run leaves the
  // count read below.
  if (KilledInAnotherRun(counted, 0, dir.File("killed.log")))
    throw std::runtime_error("killed without being asked");
  // When no count can be read, writes_ stays 0 and KilledAtEach yields nothing.
  std::ifstream(WritesFile(counted)) >> writes_;
}

std::string KillAtWrite::KilledAt(long n) {
  const std::string file = dir_.File("killed" + std::to_string(n) + ".fdb");
  // Each n starts from the prepared database, never from an earlier killed copy.
  fs::copy_file(prepared_, file, fs::copy_options::overwrite_existing);
  return KilledInAnotherRun(file, n, dir_.File("killed.log")) ? file : std::string();
}

std::vector<std::string> KillAtWrite::KilledAtEach() {
  std::vector<std::string> files;
  for (long n = 1; n <= writes_; ++n) {
    std::string file = KilledAt(n);
    // The first write the work no longer reaches ends the list, as counts vary between runs.
    if (file.empty()) break;
    files.push_back(std::move(file));
  }
  return files;
}

std::string CompanyWithKilledTableCreation(const TempDir& dir) {
  // In the child the test runs down to here; the KillAtWrite built below then does the work and
  // exits.
  if (std::getenv(kFileVariable)) {
    std::error_code ec;
    fs::remove_all(dir.Path(), ec);  // as KillAtWrite does in the program started again
  }
  // Made once per test program, copied for every test. The engine writes the pages it gave the
  // table before the commit's own record, so the last writes are the likeliest.
  static TempDir made;
  // Static: built once per test program, in its first caller; later calls only copy it.
  static const std::string killed = [] {
    KillAtWrite kill(made, {}, [](const std::string& file) {
      db::Attachment att = db::Attachment::Open(file, ServerAccount());
      db::Transaction tr(att);
      tr.Execute("CREATE TABLE T_OLDU (ID INTEGER NOT NULL PRIMARY KEY, ADI VARCHAR(20))");
      tr.Commit();
      att.Close();
    });
    // From the last write back, the first kill that leaves pages wins; empty results, where the
    // work completed, are skipped.
    for (long n = kill.Writes(); n >= 1; --n) {
      const std::string file = kill.KilledAt(n);
      if (!file.empty() && HasLeftTablePages(file)) return file;
    }
    throw std::runtime_error("none of the " + std::to_string(kill.Writes()) +
                             " page writes of a table creation left its pages when killed");
  }();
  const std::string copy = dir.File("killed_creation.fdb");
  // copy_file without overwrite throws when the copy already exists, so one call per folder.
  fs::copy_file(killed, copy);
  return copy;
}

bool HasLeftTablePages(const std::string& file) {
  return OnDatabase(file, [](db::Transaction& tr) {
    // Counts page rows whose relation number is at or above RDB$DATABASE's RDB$RELATION_ID and
    // that have no catalogue row.
    return tr.QueryValue(
                 "SELECT COUNT(*) FROM RDB$PAGES P WHERE P.RDB$RELATION_ID >= (SELECT "
                 "RDB$RELATION_ID FROM RDB$DATABASE) AND NOT EXISTS (SELECT 1 FROM "
                 "RDB$RELATIONS R WHERE R.RDB$RELATION_ID = P.RDB$RELATION_ID)")
               .AsInt() > 0;
  });
}

std::vector<std::string> UnreadableTables(const std::string& file) {
  return OnDatabase(file, [](db::Transaction& tr) {
    std::vector<std::string> unreadable;
    // User tables only: views, system tables and other relation types are left out.
    for (const auto& row : db::QueryAll(tr,
                                        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                        "WHERE RDB$VIEW_BLR IS NULL AND COALESCE(RDB$SYSTEM_FLAG, "
                                        "0) = 0 AND RDB$RELATION_TYPE = 0"))
      try {
        // Quoted so the trimmed stored name is used as is; only db::DbError is collected, and
        // other exceptions propagate.
        tr.QueryValue("SELECT COUNT(*) FROM \"" + row[0].AsString() + "\"");
      } catch (const db::DbError& e) {
        unreadable.push_back(row[0].AsString() + ": " + e.what());
      }
    return unreadable;
  });
}

}  // namespace devir::test
