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
#include "shell/server_account.h"
#include "support/devir_process.h"
#include "support/run_fixture.h"

extern char** environ;

namespace devir::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  std::vector<std::string> CardsArgs() const {
    return {"transfer", "--source",      "KAYNAK",    "--source-user",
            "DEVIR",    "--target",      "HEDEF",     "--target-user",
            "DEVIR",    "--integration", integration, "--maintenance=no"};
  }
  std::vector<std::string> MovementArgs(const std::string& code) const {
    return {"transfer",   "--source", "KAYNAK",          "--source-user", "DEVIR",
            "--new-code", code,       "--date",          "2026-01-01",    "--integration",
            integration,  "--yes",    "--maintenance=no"};
  }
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

// A code with Turkish letters keeps them in the company list; its file is named in ASCII.
TEST_F(TransferCommandTest, ANewCompanysFileIsNamedInAscii) {
  const Outcome r = RunDevir(MovementArgs("YENİ2026"), {"DEVIR_SOURCE_PASSWORD=SIFRE"});
  ASSERT_TRUE(r.status == 0 || r.status == 1) << r.out << r.err;
  EXPECT_TRUE(fs::exists(dir.File("YENI2026.fdb")));
  EXPECT_FALSE(fs::exists(dir.File("YENİ2026.fdb")));
  EXPECT_EQ(Query(integration, "SELECT MAX(KOD) FROM FIRMA WHERE ID > 3").AsString(), "YENİ2026");
}

// Usage errors end with status 2, refusals with 4, both on standard error.
TEST_F(TransferCommandTest, RefusalsAndUsageErrorsHaveTheirOwnStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    std::string expected;  // on standard error
  };
  const std::vector<Case> cases = {
      {"wrong password",
       Plus(CardsArgs(), {"--yes"}),
       {"DEVIR_SOURCE_PASSWORD=YANLIS", "DEVIR_TARGET_PASSWORD=SIFRE"},
       4,
       "Hata: Hatalı Kullanıcı Adı yada Şifresi!"},
      {"warning not accepted without a terminal", CardsArgs(), passwords, 4, "--yes"},
      {"no password and no terminal", Plus(CardsArgs(), {"--yes"}), {}, 4, "DEVIR_SOURCE_PASSWORD"},
      {"unknown company",
       {"transfer", "--source", "YOK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2026-01-01", "--integration", integration, "--yes"},
       passwords,
       4,
       "'YOK'"},
      {"transfer date not after the period start",
       {"transfer", "--source", "KAYNAK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2025-01-01", "--integration", integration, "--yes"},
       passwords,
       4,
       std::string(run_text::kDateNotLater)},
      // Codes compare as users type them: "kaynak" is the company "KAYNAK".
      {"code of a company typed in lower case", MovementArgs("kaynak"), passwords, 4,
       std::string(run_text::kCodeExists)},
      {"date years after the source's period", Plus(MovementArgs("YENI"), {"--date", "2031-03-01"}),
       passwords, 4, "--force-date"},
      {"date in the middle of a month",
       {"transfer", "--source", "KAYNAK", "--source-user", "DEVIR", "--new-code", "YENI", "--date",
        "2026-01-15", "--integration", integration, "--yes"},
       passwords,
       2,
       "first day of a month"},
      {"value a row does not take", Plus(CardsArgs(), {"--yes", "--set", "Stok Kartları=Belki"}),
       passwords, 2, "Belki"},
      {"day count below zero",
       Plus(CardsArgs(),
            {"--yes", "--set", "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı=-5"}),
       passwords, 2, "\"-5\""},
      {"check box of a cards run in a movement run", Plus(MovementArgs("YENI"), {"--cards=no"}),
       passwords, 2, "--cards"},
      {"report file in a folder that does not exist",
       Plus(CardsArgs(), {"--yes", "--report", dir.File("yok/rapor.txt")}), passwords, 2,
       "--report"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = RunDevir(c.args, c.env);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, c.expected)) << r.out << r.err;
    EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
    EXPECT_FALSE(fs::exists(dir.File("YENI.fdb")));
  }
}

TEST_F(TransferCommandTest, ErrorEndsTheRunWithStatusThreeAfterTheCleanUp) {
  // The target refuses the transfer mark: the run fails after preparation.
  Execute(target, {"CREATE EXCEPTION DEVIR_TEST_RED 'isaret reddedildi'",
                   "CREATE TRIGGER GDBINFO_RED FOR GDBINFO ACTIVE BEFORE UPDATE AS "
                   "BEGIN EXCEPTION DEVIR_TEST_RED; END"});
  const Outcome r = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);

  EXPECT_EQ(r.status, 3) << r.out << r.err;
  // One line that says which database the error concerns.
  const size_t line = r.err.find("devir: Hedef firma HEDEF (" + target + "): ");
  ASSERT_NE(line, std::string::npos) << r.err;
  const std::string message = r.err.substr(line, r.err.find('\n', line) - line);
  EXPECT_TRUE(Contains(message, "isaret reddedildi")) << r.err;
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_EQ(InactiveTriggerCount(target), 0);
}

// A rebuild that fails (here the company's stock booking procedure, as a full disk would) is no
// silent success: the run completes with a report line naming the monthly totals and carrying
// the database's message, and ends with status 1.
TEST_F(TransferCommandTest, AFailedRebuildEndsWithAReportLineAndStatusOne) {
  Execute(target,
          {"INSERT INTO STK_FIS_HAR (ID, BOLUMID, FISTIP, KARTID, DEPOID, FISTAR, ISLEMTIPI, "
           "MIKTAR) VALUES (1, 11002, 1, 3, 1, '2026-01-05', 0, 4)",
           "CREATE EXCEPTION DEVIR_TEST_DOLU 'No space left on device'",
           "CREATE OR ALTER PROCEDURE STK_AYLIK_INSUPD (BOLUMID INTEGER, FISTIP SMALLINT, KARTID "
           "INTEGER, DEPOID INTEGER, FISTAR DATE, MIKTAR NUMERIC(15,4), MIKTAR2 NUMERIC(15,4), "
           "TUTAR NUMERIC(15,4), TUTAR_RAPOR NUMERIC(15,4), ISLEMTIPI SMALLINT, STOKHAREKETI "
           "SMALLINT, SIL SMALLINT) AS BEGIN EXCEPTION DEVIR_TEST_DOLU; END"});
  const std::string report = dir.File("rapor.txt");
  const Outcome r = RunDevir(Plus(CardsArgs(), {"--yes", "--report", report}), passwords);

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::string lines = ReadFile(report);
  const size_t line = lines.find("Aylık dosyaları yeniden oluşurken hata oluştu!");
  ASSERT_NE(line, std::string::npos) << lines;
  EXPECT_NE(lines.find("No space left on device", line), std::string::npos) << lines;
  EXPECT_TRUE(Contains(r.out, "Aylık dosyaları yeniden oluşurken hata oluştu!")) << r.out;
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_EQ(InactiveTriggerCount(target), 0);
}

TEST_F(TransferCommandTest, KilledRunIsRecoveredAndTheNextRunCompletes) {
  const std::vector<std::string> paused = {
      "DEVIR_SOURCE_PASSWORD=SIFRE", "DEVIR_TARGET_PASSWORD=SIFRE", "DEVIR_TEST_PAUSE_AT=prepared"};
  const std::vector<std::string> recoverTarget = {"recover", "HEDEF",         "--user",
                                                  "DEVIR",   "--integration", integration};
  const std::vector<std::string> signIn = {"DEVIR_PASSWORD=SIFRE"};
  const std::string recoverHints =
      run_text::RecoverCommand("KAYNAK", "DEVIR", run_text::kSourcePasswordVariable, integration) +
      "\n  " +
      run_text::RecoverCommand("HEDEF", "DEVIR", run_text::kTargetPasswordVariable, integration);
  {
    DevirProcess run(Plus(CardsArgs(), {"--yes"}), paused);
    ASSERT_TRUE(run.WaitForError("devir: paused at prepared")) << run.Out() << run.Err();

    // While the run holds the databases, neither a second run nor a recovery may touch them.
    const Outcome second = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);
    EXPECT_EQ(second.status, 4);
    EXPECT_TRUE(Contains(second.err, run_text::kInUse)) << second.out << second.err;
    const Outcome early = RunDevir(recoverTarget, signIn);
    EXPECT_EQ(early.status, 4);
    EXPECT_TRUE(Contains(early.err, run_text::kInUse)) << early.out << early.err;
    // The run itself, past the sign-in: the held file is the company in use, not a lock error.
    RecordingReporter progress;
    QuietFrontEnd frontEnd;
    IntegrationDatabase companies = IntegrationDatabase::Connect(integration);
    TransferRunner runner(progress, frontEnd, StandardRunPhases());
    const RunResult held = runner.StartTransfer(CardsRequest(), companies);
    EXPECT_EQ(held.outcome, RunOutcome::kRefused);
    EXPECT_EQ(progress.messageBoxes, (std::vector<std::pair<std::string, std::string>>{
                                         {"Hata", std::string(run_text::kInUse)}}));
    EXPECT_EQ(frontEnd.cleared, std::vector<std::string>{"source"});

    run.Kill();
  }
  // What the killed run left: its LINKTABLE, forced writes off, a helper procedure; and, as a
  // copy under way would, a trigger switched off through the journal.
  EXPECT_TRUE(HasRelation(target, "LINKTABLE"));
  EXPECT_FALSE(ForcedWritesOn(target));
  EXPECT_TRUE(HasProcedure(target, "STK_FIS_DEL22"));
  {
    db::Attachment att = db::Attachment::Open(target, ServerAccount());
    {
      db::Transaction tr(att);
      SwitchTriggers(tr, {"FIRMA_BI"}, false);
      tr.Commit();
    }
    att.Close();
  }

  // The refusal names the commands that put the source (its helper procedure) and the target
  // right, runnable as printed with the passwords the run was given.
  const Outcome refused = RunDevir(Plus(CardsArgs(), {"--yes"}), passwords);
  EXPECT_EQ(refused.status, 4);
  EXPECT_TRUE(Contains(refused.err, run_text::LeftByKilledRun(recoverHints))) << refused.err;
  const auto printed = PrintedRecoverCommands(refused.err);
  ASSERT_EQ(printed.size(), 2u) << refused.err;

  EXPECT_EQ(RunDevir(printed[0], passwords).status, 0);
  const Outcome recovered = RunDevir(printed[1], passwords);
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

// The company list or a company held by another process (as an embedded engine holds a local
// file): every command refuses with its own status and says in Turkish which database is in use,
// never the engine's English lock message nor a missing file or a wrong password.
TEST_F(TransferCommandTest, ADatabaseInUseIsNamed) {
  const std::vector<std::string> tieout = {
      "tieout",        "--source", "KAYNAK", "--source-user", "DEVIR",         "--target", "HEDEF",
      "--target-user", "DEVIR",    "--date", "2026-01-01",    "--integration", integration};
  const std::vector<std::string> check = {
      "check",         "--source", "KAYNAK", "--source-user", "DEVIR",         "--target", "HEDEF",
      "--target-user", "DEVIR",    "--date", "2026-01-01",    "--integration", integration};
  const std::vector<std::string> recover = {
      "recover",       "HEDEF",    "--user", "DEVIR", "--password-env", "DEVIR_TARGET_PASSWORD",
      "--integration", integration};
  struct Case {
    const char* name;
    std::string held;
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {"cards run, company list", integration, Plus(CardsArgs(), {"--yes"}), 4},
      {"movement run, company list", integration, MovementArgs("YENI"), 4},
      {"recovery, company list", integration, recover, 4},
      {"tie-out, company list", integration, tieout, 2},
      {"check, company list", integration, check, 3},
      {"cards run, target", target, Plus(CardsArgs(), {"--yes"}), 4},
      {"recovery, target", target, recover, 4},
      {"tie-out, target", target, tieout, 2},
      {"check, target", target, check, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db::Attachment held = db::Attachment::Open(c.held, ServerAccount());
    const Outcome r = RunDevir(c.args, passwords);
    held.Close();
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, "kullanımda") || Contains(r.err, "Kullanımda")) << r.err;
    EXPECT_TRUE(Contains(r.err, c.held)) << r.err;
    for (const char* wrong : {"already opened", "bulunamadı", "Hatalı Kullanıcı"})
      EXPECT_FALSE(Contains(r.err, wrong)) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.File("YENI.fdb")));
}

// A completed run whose output file cannot be written at its end (its folder gone meanwhile):
// the run counts as completed, with a status of its own, the file is named and nothing is left
// half written.
TEST_F(TransferCommandTest, AnOutputFileThatCannotBeWrittenAfterTheRunIsNamed) {
  int n = 0;
  for (const char* option : {"--report", "--mismatch-text", "--mismatch-csv", "--tieout"}) {
    SCOPED_TRACE(option);
    const std::string folder = dir.File("cikti" + std::to_string(++n));
    fs::create_directories(folder);
    const std::string file = folder + "/dosya.txt";
    std::vector<std::string> env = passwords;
    env.push_back("DEVIR_TEST_PAUSE_AT=cleaned-up");
    DevirProcess run(Plus(CardsArgs(), {"--yes", option, file}), env);
    ASSERT_TRUE(run.WaitForError("devir: paused at cleaned-up")) << run.Out() << run.Err();
    fs::remove_all(folder);
    run.Signal(SIGINT);  // the run is past its last step: it goes on to its end
    EXPECT_EQ(run.Wait(), 6) << run.Out() << run.Err();
    EXPECT_TRUE(Contains(run.Err(), run_text::kCompleted)) << run.Err();
    EXPECT_TRUE(Contains(run.Err(), file)) << run.Err();
    EXPECT_FALSE(fs::exists(folder));
  }
}

// A run killed during its rebuild (order-line trigger off, LINKTABLE in place, forced writes
// off): the tie-out and the check say first that the run did not finish and what it left in
// which database, instead of "Fark yok".
TEST_F(TransferCommandTest, TieOutAndCheckReportAnUnfinishedRunFirst) {
  {
    std::vector<std::string> env = passwords;
    env.push_back("DEVIR_TEST_PAUSE_AT=triggers-off:SIP_HAR_AU");
    DevirProcess run(Plus(CardsArgs(), {"--yes"}), env);
    ASSERT_TRUE(run.WaitForError("devir: paused at triggers-off:SIP_HAR_AU")) << run.Err();
    run.Kill();
  }
  const std::vector<std::string> companies = {
      "--source",      "KAYNAK", "--source-user", "DEVIR",      "--target",      "HEDEF",
      "--target-user", "DEVIR",  "--date",        "2026-01-01", "--integration", integration};
  struct Case {
    const char* command;
    int status;
    const char* firstSection;  // what the leftovers come before
  };
  for (const Case& c : {Case{"tieout", 1, "Muhasebe"}, Case{"check", 2, "Kayıt sayıları"}}) {
    SCOPED_TRACE(c.command);
    std::vector<std::string> args = {c.command};
    args.insert(args.end(), companies.begin(), companies.end());
    const Outcome r = RunDevir(args, passwords);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const size_t left = r.out.find("yarıda kalmış");
    ASSERT_NE(left, std::string::npos) << r.out;
    EXPECT_LT(left, r.out.find(c.firstSection)) << r.out;
    for (const std::string& named : {target, std::string("LINKTABLE"), std::string("SIP_HAR_AU")})
      EXPECT_NE(r.out.find(named, left), std::string::npos) << named << "\n" << r.out;
    EXPECT_FALSE(Contains(r.out, "Fark yok")) << r.out;
  }
}

// A recovery step the database refuses (a company's own procedure calls a helper procedure the
// killed run left): the other steps are still done, the refusal is named in Turkish with what
// uses the procedure and what to do, and once that is done the recovery completes.
TEST_F(TransferCommandTest, ARecoveryStepTheDatabaseRefusesSaysWhatToDo) {
  {
    std::vector<std::string> env = passwords;
    env.push_back("DEVIR_TEST_PAUSE_AT=prepared");
    DevirProcess run(Plus(CardsArgs(), {"--yes"}), env);
    ASSERT_TRUE(run.WaitForError("devir: paused at prepared")) << run.Err();
    run.Kill();
  }
  ASSERT_TRUE(HasProcedure(target, "STK_FIS_DEL22"));
  Execute(target, {"CREATE PROCEDURE KENDI_SILME AS BEGIN EXECUTE PROCEDURE STK_FIS_DEL22(11002, "
                   "10, 1, 1); END"});
  const std::vector<std::string> recover = {
      "recover",       "HEDEF",    "--user", "DEVIR", "--password-env", "DEVIR_TARGET_PASSWORD",
      "--integration", integration};
  const Outcome refused = RunDevir(recover, passwords);
  EXPECT_EQ(refused.status, 3) << refused.out << refused.err;
  for (const char* named : {"STK_FIS_DEL22", "KENDI_SILME", "kaldırılamadı", "yeniden çalıştırın"})
    EXPECT_TRUE(Contains(refused.err, named)) << named << "\n" << refused.err;
  // The rest is put right all the same.
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_FALSE(HasRelation(target, "LINKTABLE"));

  Execute(target, {"DROP PROCEDURE KENDI_SILME"});
  const Outcome done = RunDevir(recover, passwords);
  EXPECT_EQ(done.status, 0) << done.out << done.err;
  EXPECT_FALSE(HasProcedure(target, "STK_FIS_DEL22"));
}

// Every command signs in by one rule: a name and password typed in lower case ("devir" would
// read "DEVİR" by Turkish capitals) reach the user "DEVIR" as the window's sign-in does.
TEST_F(TransferCommandTest, EveryCommandSignsInWithNamesAsUsersTypeThem) {
  const std::vector<std::string> lower = {"DEVIR_SOURCE_PASSWORD=sifre",
                                          "DEVIR_TARGET_PASSWORD=sifre", "DEVIR_PASSWORD=sifre"};
  const std::vector<std::vector<std::string>> commands = {
      // Without --yes and a terminal the run is refused at the warning, after the sign-in.
      {"transfer", "--source", "KAYNAK", "--source-user", "devir", "--target", "HEDEF",
       "--target-user", "Devir", "--integration", integration},
      {"tieout", "--source", "KAYNAK", "--source-user", "devir", "--target", "HEDEF",
       "--target-user", "devir", "--integration", integration},
      {"check", "--source", "KAYNAK", "--source-user", "devir", "--new-code", "YENI", "--date",
       "2026-01-01", "--integration", integration},
      {"recover", "HEDEF", "--user", "devir", "--integration", integration},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    const Outcome r = RunDevir(args, lower);
    EXPECT_FALSE(Contains(r.err, "Hatalı Kullanıcı Adı yada Şifresi!")) << r.out << r.err;
    EXPECT_FALSE(Contains(r.err, "no password")) << r.err;
    if (args[0] == "transfer") {
      EXPECT_TRUE(Contains(r.err, "--yes")) << r.out << r.err;
    }
  }
}

TEST_F(TransferCommandTest, RecoverRefusesAWrongSignIn) {
  const Outcome r = RunDevir({"recover", "HEDEF", "--user", "DEVIR", "--integration", integration},
                             {"DEVIR_PASSWORD=YANLIS"});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(Contains(r.err, "Hatalı Kullanıcı Adı yada Şifresi!")) << r.out << r.err;
}

}  // namespace
}  // namespace devir::test
