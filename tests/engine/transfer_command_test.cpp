// `devir transfer` and `devir recover` as a user runs them: both kinds of run on small companies,
// refusals with their exit status, an error that ends a run, and a run killed in the middle,
// recovered and run again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/run_messages.h"
#include "engine/trigger_switch.h"
#include "run/run_phases.h"
#include "run_fixture.h"
#include "shell/server_account.h"

// The constructor walks this list of the test's own environment and copies every entry whose name
// the child has not already been given.
extern char** environ;

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// A path fixed at build time wins. Otherwise the binary is taken two directories above the test
// data, and lexically_normal folds the ".." parts in the text alone: a data directory
// "/b/tests/data" gives "/b/devir".
std::string DevirBinary() {
#ifdef DEVIR_BINARY
  return DEVIR_BINARY;
#else
  return (fs::path(DEVIR_TEST_DATA) / ".." / ".." / "devir").lexically_normal().string();
#endif
}

// Reads the whole file as bytes. A file that cannot be opened inserts nothing, so the result is an
// empty string, not an exception.
std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A `devir` process with no terminal (standard input from /dev/null) and its output in files.
class DevirProcess {
 public:
  // Starts the child at once and throws std::runtime_error when the binary is missing or
  // posix_spawn fails. The environment is built in order: DEVIR_SETTINGS, then the caller's
  // entries, then inherited ones.
  DevirProcess(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    const std::string binary = DevirBinary();
    if (!fs::exists(binary)) throw std::runtime_error("the devir binary is not built: " + binary);
    std::vector<std::string> environment{"DEVIR_SETTINGS=/dev/null"};
    environment.insert(environment.end(), env.begin(), env.end());
    // An inherited entry is dropped when its name already appears above, so the caller's values
    // override the test's. For example, an inherited DEVIR_SOURCE_PASSWORD=X gives way to the
    // DEVIR_SOURCE_PASSWORD=SIFRE a test passes.
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      bool overridden = false;
      // The name is the text before the first '='. An entry with no '=' compares as a whole,
      // because substr with npos takes the rest of the string.
      for (const std::string& own : environment) overridden |= own.substr(0, own.find('=')) == name;
      if (!overridden) environment.push_back(entry);
    }
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    // These raw pointers point into argv and environment. Neither vector may grow after this, and
    // both must outlive posix_spawn, or the pointers dangle.
    std::vector<char*> rawArgs, rawEnv;
    for (std::string& a : argv) rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (std::string& e : environment) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the child sees no terminal. Output and error are
    // truncated into this object's own files with mode 0600, so each process starts with empty
    // files.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawn returns its error number instead of setting errno, which is why rc itself goes
    // to strerror.
    const int rc =
        posix_spawn(&pid_, binary.c_str(), &actions, nullptr, rawArgs.data(), rawEnv.data());
    // The file actions are released before the check, so they are freed on the failure path as
    // well.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error(std::string("cannot start devir: ") + std::strerror(rc));
  }
  DevirProcess(const DevirProcess&) = delete;
  DevirProcess& operator=(const DevirProcess&) = delete;
  // A child still running, for example after a failed ASSERT, is killed and reaped here. Otherwise
  // it would keep holding the companies for the next test. Wait and WaitForError set pid_ to -1
  // once the child is reaped, so it is never killed twice.
  ~DevirProcess() {
    if (pid_ > 0) Kill();
  }

  // The exit status; -1 when the process did not exit normally.
  int Wait() {
    int status = 0;
    // A signal that interrupts waitpid would otherwise end the wait before the child has exited.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A child ended by SIGKILL did not exit normally, so the Wait inside returns -1.
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }
  // Waits until standard error holds `text`; false when the process ended first.
  bool WaitForError(const std::string& text) {
    // The error file is polled every 50 ms with no time limit. The loop ends only when the text
    // appears or a non-blocking waitpid reaps the child.
    for (;;) {
      if (Err().find(text) != std::string::npos) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

 private:
  // Members are initialized in declaration order. files_ must come first so that the temporary
  // directory exists when out_ and err_ take their paths from it.
  TempDir files_;
  std::string out_ = files_.File("stdout");
  std::string err_ = files_.File("stderr");
  pid_t pid_ = -1;
};

// A front end for an in-process run. It accepts every warning and declines maintenance. It records
// each selection it is asked to clear, so a test can check that only the source selection was
// cleared.
class QuietFrontEnd : public RunFrontEnd {
 public:
  bool ConfirmWarning() override { return true; }
  void ClearSourceSelection() override { cleared.push_back("source"); }
  void ClearTargetSelection() override { cleared.push_back("target"); }
  void ShowMismatchList(MismatchList&) override {}
  void ShowReport(const std::vector<std::string>&) override {}
  bool AskMaintenance(std::string_view) override { return false; }
  void ShowError(std::string_view) override {}
  std::vector<std::string> cleared;
};

struct Outcome {
  int status;
  std::string out, err;
};

// Blocks until the child exits, then reads both files. The status is -1 when a signal ended the
// process.
Outcome RunDevir(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  DevirProcess p(args, env);
  const int status = p.Wait();
  return {status, p.Out(), p.Err()};
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

class TransferCommandTest : public SmallCompanies {
 public:
  // A run between two existing companies. Both sign-ins come from DEVIR_SOURCE_PASSWORD and
  // DEVIR_TARGET_PASSWORD, because the child has no terminal to ask on.
  std::vector<std::string> CardsArgs() const {
    return {"transfer", "--source",      "KAYNAK",    "--source-user",
            "DEVIR",    "--target",      "HEDEF",     "--target-user",
            "DEVIR",    "--integration", integration, "--maintenance=no"};
  }
  // A run that creates company `code` from the source with the given transfer date. It already
  // carries --yes, so tests add only extra flags.
  std::vector<std::string> MovementArgs(const std::string& code) const {
    return {"transfer",   "--source", "KAYNAK",          "--source-user", "DEVIR",
            "--new-code", code,       "--date",          "2026-01-01",    "--integration",
            integration,  "--yes",    "--maintenance=no"};
  }
  // Takes args by value, so the vector that CardsArgs or MovementArgs returned is extended and
  // returned without touching any shared list.
  static std::vector<std::string> Plus(std::vector<std::string> args,
                                       std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
  }

  const std::vector<std::string> passwords = {"DEVIR_SOURCE_PASSWORD=SIFRE",
                                              "DEVIR_TARGET_PASSWORD=SIFRE"};
};

// Completed with status 0 and an empty report, or with status 1 and a report that names only the
// steps not built yet.
void ExpectCompleted(const Outcome& r, const std::string& reportText) {
  // ASSERT stops here on any other status, so a crash or refusal is not also reported as a report
  // mismatch.
  ASSERT_TRUE(r.status == 0 || r.status == 1) << r.out << r.err;
  EXPECT_EQ(r.status == 0, reportText.empty()) << reportText;
  EXPECT_TRUE(OnlyStepsNotBuilt(reportText)) << reportText;
}

TEST_F(TransferCommandTest, CardsRunCompletesReportingOnlyStepsNotBuilt) {
  const std::string report = dir.File("rapor.txt"), csv = dir.File("uyumsuz.csv");
  const Outcome r =
      RunDevir(Plus(CardsArgs(), {"--yes", "--report", report, "--mismatch-csv", csv}), passwords);

  ExpectCompleted(r, ReadFile(report));
  EXPECT_TRUE(Contains(r.out, run_text::kWarningFirstBlock));
  EXPECT_TRUE(Contains(r.out, run_text::kWarningSecondBlock));
  EXPECT_TRUE(Contains(r.err, run_text::kCompleted));
  EXPECT_TRUE(fs::exists(report));
  EXPECT_TRUE(Contains(ReadFile(csv), "Cari/Kasa/Banka Kodu"));
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(ForcedWritesOn(target));
}

TEST_F(TransferCommandTest, MovementRunCreatesAndRegistersTheNewCompany) {
  const std::string report = dir.File("rapor.txt");
  const Outcome r =
      RunDevir(Plus(MovementArgs("YENI"), {"--report", report}), {"DEVIR_SOURCE_PASSWORD=SIFRE"});

  ExpectCompleted(r, ReadFile(report));
  EXPECT_TRUE(Contains(r.err, run_text::kCopied));
  EXPECT_TRUE(Contains(r.err, run_text::kCompleted));
  const std::string copy = dir.File("YENI.fdb");
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(Query(integration, "SELECT COUNT(*) FROM FIRMA WHERE KOD = 'YENI'").AsInt(), 1);
  EXPECT_EQ(Query(copy, "SELECT DEVIRTARIHI FROM FIRMA").AsDate(), (db::Date{2026, 1, 1}));
  EXPECT_FALSE(HasRelation(copy, "LINKTABLE"));
}

// Every refusal must exit with status 2 and leave nothing behind: no LINKTABLE on the target and
// no YENI.fdb. The loop checks this after each case, not only at the end.
TEST_F(TransferCommandTest, RefusalsEndWithStatusTwo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string expected;  // on standard output or standard error
  };
  const std::vector<Case> cases = {
      {"wrong password",
       Plus(CardsArgs(), {"--yes"}),
       {"DEVIR_SOURCE_PASSWORD=YANLIS", "DEVIR_TARGET_PASSWORD=SIFRE"},
       "Hata: Hatalı Kullanıcı Adı yada Şifresi!"},
      {"warning not accepted without a terminal", CardsArgs(), passwords, "--yes"},
      {"no password and no terminal", Plus(CardsArgs(), {"--yes"}), {}, "DEVIR_SOURCE_PASSWORD"},
      {"unknown company",
       {"transfer", "--source", "YOK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2026-01-01", "--integration", integration, "--yes"},
       passwords,
       "'YOK'"},
      {"transfer date not after the period start",
       {"transfer", "--source", "KAYNAK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2025-01-01", "--integration", integration, "--yes"},
       passwords,
       std::string(run_text::kDateNotLater)},
      {"date in the middle of a month",
       {"transfer", "--source", "KAYNAK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2026-01-15", "--integration", integration, "--yes"},
       passwords,
       "first day of a month"},
      {"value a row does not take", Plus(CardsArgs(), {"--yes", "--set", "Stok Kartları=Belki"}),
       passwords, "Belki"},
      {"check box of a cards run in a movement run", Plus(MovementArgs("YENI"), {"--cards=no"}),
       passwords, "--cards"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = RunDevir(c.args, c.env);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, c.expected)) << r.out << r.err;
    EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
    EXPECT_FALSE(fs::exists(dir.File("YENI.fdb")));
  }
}

// A BEFORE UPDATE trigger on GDBINFO raises on any update, so marking the target fails after
// preparation. The checks then show that the clean-up restored every change.
TEST_F(TransferCommandTest, ErrorEndsTheRunWithStatusThreeAfterTheCleanUp) {
  // The target refuses the transfer mark: the run fails after preparation.
  Execute(target, {"CREATE EXCEPTION DEVIR_TEST_RED 'isaret reddedildi'",
                   "CREATE TRIGGER GDBINFO_RED FOR GDBINFO ACTIVE BEFORE UPDATE AS "
                   "BEGIN EXCEPTION DEVIR_TEST_RED; END"});
  const Outcome r = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);

  EXPECT_EQ(r.status, 3) << r.out << r.err;
  EXPECT_TRUE(Contains(r.err, "isaret reddedildi")) << r.err;
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_EQ(InactiveTriggerCount(target), 0);
}

TEST_F(TransferCommandTest, KilledRunIsRecoveredAndTheNextRunCompletes) {
  // DEVIR_TEST_PAUSE_AT=prepared stops the child once preparation is done. The child then
  // announces "devir: paused at prepared" on standard error, which WaitForError waits for.
  const std::vector<std::string> paused = {
      "DEVIR_SOURCE_PASSWORD=SIFRE", "DEVIR_TARGET_PASSWORD=SIFRE", "DEVIR_TEST_PAUSE_AT=prepared"};
  const std::vector<std::string> recoverTarget = {"recover", "HEDEF",         "--user",
                                                  "DEVIR",   "--integration", integration};
  const std::vector<std::string> signIn = {"DEVIR_PASSWORD=SIFRE"};
  {
    DevirProcess run(Plus(CardsArgs(), {"--yes"}), paused);
    ASSERT_TRUE(run.WaitForError("devir: paused at prepared")) << run.Out() << run.Err();

    // While the run holds the databases, neither a second run nor a recovery may touch them.
    const Outcome second = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(Contains(second.out, run_text::kInUse)) << second.out << second.err;
    // Recovery signs in through DEVIR_PASSWORD, a single variable, not the source and target pair
    // a transfer uses.
    const Outcome early = RunDevir(recoverTarget, signIn);
    EXPECT_EQ(early.status, 2);
    EXPECT_TRUE(Contains(early.out, run_text::kInUse)) << early.out << early.err;
    // The run itself, past the sign-in: the held file is the company in use, not a lock error.
    RecordingReporter progress;
    QuietFrontEnd frontEnd;
    IntegrationDatabase companies = IntegrationDatabase::Connect(integration);
    // Run in-process against the held target, the refusal must name the company in use, show one
    // error box and clear only the source selection.
    TransferRunner runner(progress, frontEnd, StandardRunPhases());
    const RunResult held = runner.StartTransfer(CardsRequest(), companies);
    EXPECT_EQ(held.outcome, RunOutcome::kRefused);
    EXPECT_EQ(progress.messageBoxes, (std::vector<std::pair<std::string, std::string>>{
                                         {"Hata", std::string(run_text::kInUse)}}));
    EXPECT_EQ(frontEnd.cleared, std::vector<std::string>{"source"});

    // Killed inside the block, so the process has already been reaped when its destructor runs.
    // Everything below sees the state a SIGKILL leaves.
    run.Kill();
  }
  // What the killed run left: its LINKTABLE, forced writes off, a helper procedure; and, as a
  // copy under way would, a trigger switched off through the journal.
  EXPECT_TRUE(HasRelation(target, "LINKTABLE"));
  EXPECT_FALSE(ForcedWritesOn(target));
  EXPECT_TRUE(HasProcedure(target, "STK_FIS_DEL22"));
  {
    // Switching FIRMA_BI off through SwitchTriggers and committing records it in the journal.
    // Recovery must therefore report the trigger and switch it back on.
    db::Attachment att = db::Attachment::Open(target, ServerAccount());
    {
      db::Transaction tr(att);
      SwitchTriggers(tr, {"FIRMA_BI"}, false);
      tr.Commit();
    }
    att.Close();
  }

  // Before recovery, a new run refuses with status 2 and names HEDEF as left by a killed run,
  // instead of running over the leftovers.
  const Outcome refused = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.out, run_text::LeftByKilledRun("HEDEF"))) << refused.out;

  // A recovery that succeeds prints each leftover it undid. Afterwards the target must match the
  // state a clean run leaves, and the final run must complete on it.
  const Outcome recovered = RunDevir(recoverTarget, signIn);
  ASSERT_EQ(recovered.status, 0) << recovered.out << recovered.err;
  EXPECT_TRUE(Contains(recovered.out, "LINKTABLE"));
  EXPECT_TRUE(Contains(recovered.out, "STK_FIS_DEL22"));
  EXPECT_TRUE(Contains(recovered.out, "FIRMA_BI"));
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_EQ(InactiveTriggerCount(target), 0);
  EXPECT_FALSE(HasProcedure(target, "STK_FIS_DEL22"));

  const std::string report = dir.File("rapor.txt");
  const Outcome again = RunDevir(Plus(CardsArgs(), {"--yes", "--report", report}), passwords);
  ExpectCompleted(again, ReadFile(report));
  EXPECT_TRUE(Contains(again.err, run_text::kCompleted));
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
}

// A wrong sign-in makes recover refuse with status 2, the same status as the transfer refusals.
TEST_F(TransferCommandTest, RecoverRefusesAWrongSignIn) {
  const Outcome r = RunDevir({"recover", "HEDEF", "--user", "DEVIR", "--integration", integration},
                             {"DEVIR_PASSWORD=YANLIS"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.out, "Hatalı Kullanıcı Adı yada Şifresi!")) << r.out << r.err;
}

}  // namespace
}  // namespace devir::test
