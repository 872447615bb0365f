// Whole runs in this process on small companies: the checks with their messages, a completed
// cards run and movement run, "Vazgeç", repeated runs, the target's FIRMA row, the maintenance
// program, and the clean-up after an error (also one in preparation).
#include "run/transfer_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "db/database.h"
#include "db/services.h"
#include "engine/run_messages.h"
#include "engine/run_stop.h"
#include "engine/transfer_context.h"
#include "engine/trigger_switch.h"
#include "run/run_phases.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "support/run_fixture.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// Runs TransferRunner inside the test process against the small companies the SmallCompanies
// fixture makes, and checks what each run leaves in the files and the company list.
// RecordingFrontEnd plays the user: it answers the warning and the maintenance question from two
// flags and logs every call in order, so a test can compare the exact sequence of events.
// TransferRunTest::Run connects to the integration database and builds a TransferRunner around the
// fixture's reporter and front end; a test can pass its own RunPhases to add work, throw an error
// or ask for a stop in the middle. The failing checks form one parameterized table of CheckCase
// entries, and the other tests end by checking that the target was restored: no LINKTABLE, forced
// writes on and no inactive trigger.
class RecordingFrontEnd : public RunFrontEnd {
 public:
  // Setting continueAfterWarning to false makes the run end as kCancelled right after this answer,
  // with no "active" event logged.
  bool ConfirmWarning() override {
    events.push_back("warning");
    return continueAfterWarning;
  }
  // The cleared selections are kept apart from events so each check case can compare them with its
  // own expected list, in the order the runner clears them.
  void ClearSourceSelection() override { cleared.push_back("source"); }
  void ClearTargetSelection() override { cleared.push_back("target"); }
  void ClearNewCompanyCode() override { cleared.push_back("code"); }
  // Logging "active" and "idle" shows where the working span starts and ends relative to the
  // warning, the report, the error and the stop.
  void SetRunActive(bool active) override { events.push_back(active ? "active" : "idle"); }
  void ShowMismatchList(MismatchList&) override { events.push_back("mismatches"); }
  void ShowReport(const std::vector<std::string>& lines) override {
    events.push_back("report");
    reports.push_back(lines);
  }
  // The question is kept so a test can tell a run that asked nothing (an empty string) from one
  // that asked and was declined.
  bool AskMaintenance(std::string_view question) override {
    events.push_back("maintenance?");
    maintenanceQuestion = question;
    return runMaintenance;
  }
  void ShowError(std::string_view message) override {
    events.push_back("error");
    errors.emplace_back(message);
  }
  // Only the event is logged: the stop test reads the message from RunResult instead.
  void ShowStopped(std::string_view) override { events.push_back("stopped"); }

  // By default the warning is accepted and maintenance is declined, so a plain Run completes
  // without starting any program.
  bool continueAfterWarning = true;
  bool runMaintenance = false;
  std::vector<std::string> events;
  std::vector<std::string> cleared;
  std::vector<std::vector<std::string>> reports;
  std::vector<std::string> errors;
  std::string maintenanceQuestion;
};

using Box = std::pair<std::string, std::string>;

class TransferRunTest : public SmallCompanies {
 public:
  // Each call opens the company list anew and builds a fresh runner, so a second Run shares with
  // the first only the database files and the reporter and front end kept in the fixture.
  RunResult Run(const TransferRequest& request, RunPhases phases = StandardRunPhases()) {
    IntegrationDatabase companies = IntegrationDatabase::Connect(integration);
    TransferRunner runner(progress, frontEnd, std::move(phases));
    return runner.StartTransfer(request, companies);
  }

  // What every ended run must have put back in the target.
  void ExpectTargetRestored(const std::string& path) {
    // LINKTABLE is the run's own working table; found in a target before a run, it is taken as
    // left by a killed run, as the TargetWithLinkTableOfKilledRun case expects.
    EXPECT_FALSE(HasRelation(path, "LINKTABLE"));
    EXPECT_TRUE(ForcedWritesOn(path));
    EXPECT_EQ(InactiveTriggerCount(path), 0);
  }

  // Both recorders are fixture members and keep what they saw across Run calls; tests that run
  // more than once reset them by assigning a new object.
  RecordingReporter progress;
  RecordingFrontEnd frontEnd;
};

// A check that fails: its message box, the selections it clears, and nothing changed.
struct CheckCase {
  const char* name;
  // Plain function pointers keep the table a list of constant values, and building the request
  // from the fixture gives each case the fixture's own paths.
  TransferRequest (*request)(const TransferRunTest&);
  // Null when the case needs nothing changed before the run.
  void (*arrange)(TransferRunTest&);
  Box (*box)(const TransferRunTest&);
  // Names as logged by RecordingFrontEnd: "source", "target" or "code".
  std::vector<std::string> cleared;
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class FailedCheckTest : public TransferRunTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FailedCheckTest, ShowsItsMessageAndChangesNothing) {
  const CheckCase& c = GetParam();
  // The arrangement runs before the snapshots below, so a file it writes (such as YENI.fdb) counts
  // as already there.
  if (c.arrange) c.arrange(*this);
  const bool linkTableBefore = HasRelation(target, "LINKTABLE");
  // Only the names of the top level of the fixture's folder are compared, which shows no copy,
  // partial copy or delta file was added or removed there.
  const auto files = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> filesBefore = files();

  const RunResult result = Run(c.request(*this));

  EXPECT_EQ(result.outcome, RunOutcome::kRefused);
  // Exactly one box is expected: a check that fails stops the run at that first message.
  EXPECT_EQ(progress.messageBoxes, std::vector<Box>{c.box(*this)});
  EXPECT_EQ(frontEnd.cleared, c.cleared);
  EXPECT_EQ(frontEnd.events, std::vector<std::string>{});  // no warning, never active
  EXPECT_EQ(HasRelation(target, "LINKTABLE"), linkTableBefore);
  EXPECT_TRUE(ForcedWritesOn(target));
  EXPECT_TRUE(ForcedWritesOn(source));
  // The company list still holds its three companies: a refused movement run registers nothing.
  EXPECT_EQ(Query(integration, "SELECT COUNT(*) FROM FIRMA").AsInt(), 3);
  // No copy was made: checks come before any file is written.
  EXPECT_EQ(files(), filesBefore);
}

// Every failing check but the prepaid-order warning shows its text under the "Hata" title.
Box Error(std::string_view text) { return {"Hata", std::string(text)}; }

// Switches the trigger off in a committed transaction and closes, leaving the source as a run
// killed while its triggers were off would: the checks must see it and print the recover command.
void SwitchOffBySomeRun(const std::string& path, const std::string& trigger) {
  db::Attachment att = db::Attachment::Open(path, ServerAccount());
  {
    db::Transaction tr(att);
    SwitchTriggers(tr, {trigger}, false);
    tr.Commit();
  }
  att.Close();
}

// The last argument names each instantiated test by CheckCase::name, so a failure reports
// "CodeWithAQuote" rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Checks, FailedCheckTest,
    ::testing::Values(
        CheckCase{"DateEqualToPeriodStart",
                  [](const TransferRunTest& t) {
                    TransferRequest r = t.CardsRequest();
                    // 2025-01-01 is the source's own period start, so a date equal to it, not only
                    // an earlier one, is refused.
                    r.transferDate = {2025, 1, 1};
                    return r;
                  },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kDateNotLater); },
                  {}},
        CheckCase{"CodeOfListedCompany",
                  [](const TransferRunTest& t) { return t.MovementRequest("HEDEF"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kCodeExists); },
                  {}},
        CheckCase{"CodeNamingAnotherFolder",
                  [](const TransferRunTest& t) { return t.MovementRequest("../YENI"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kUnusableNewCompanyCode); },
                  {}},
        // Two companies under one code could not be told apart by it.
        CheckCase{"CodeOfHiddenCompany",
                  [](const TransferRunTest& t) { return t.MovementRequest("GIZLI"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kCodeExists); },
                  {}},
        CheckCase{"CodeLongerThanTheCompanyListTakes",
                  [](const TransferRunTest& t) {
                    // 31 characters in all, rejected with its own message rather than the
                    // unusable-code one.
                    return t.MovementRequest("YENI567890123456789012345678901");
                  },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kNewCompanyCodeTooLong); },
                  {}},
        CheckCase{"CodeWithAQuote",
                  [](const TransferRunTest& t) { return t.MovementRequest("YEN'I"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kUnusableNewCompanyCode); },
                  {}},
        CheckCase{"CodeWithANewline",
                  [](const TransferRunTest& t) { return t.MovementRequest("YE\nNI"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kUnusableNewCompanyCode); },
                  {}},
        CheckCase{"CodeReadAsAnOption",
                  [](const TransferRunTest& t) { return t.MovementRequest("-YENI"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kUnusableNewCompanyCode); },
                  {}},
        CheckCase{"CodeWithALetterTheListCannotStore",
                  [](const TransferRunTest& t) { return t.MovementRequest("YENİ€"); },
                  nullptr,
                  [](const TransferRunTest&) { return Error(run_text::kUnusableNewCompanyCode); },
                  {}},
        CheckCase{
            "ReadOnlySource",
            [](const TransferRunTest& t) { return t.CardsRequest(); },
            [](TransferRunTest& t) { db::SetReadOnly(t.source, true, ServerAccount()); },
            [](const TransferRunTest& t) { return Error(run_text::ReadOnlyDatabase(t.source)); },
            {"source"}},
        CheckCase{"NewCompanyFileExists",
                  [](const TransferRunTest& t) { return t.MovementRequest(" YENI "); },
                  [](TransferRunTest& t) { std::ofstream(t.dir.File("YENI.fdb")) << "x"; },
                  [](const TransferRunTest& t) {
                    // The request gives " YENI " with spaces, yet the existing YENI.fdb is found,
                    // so the code is trimmed before the file name is built; the message names the
                    // folder with a trailing slash and the field's label.
                    return Error(run_text::TargetFileExists(t.dir.Path().string() + "/",
                                                            "Yeni Çalışılacak Firma Kodu"));
                  },
                  {"code"}},
        CheckCase{"TargetOfAnotherVersion",
                  [](const TransferRunTest& t) { return t.CardsRequest(); },
                  [](TransferRunTest& t) {
                    // The target's version is changed, so only the target selection is cleared;
                    // the next case does the same to the source.
                    Execute(t.target, {"UPDATE GDBINFO SET VERSIYON = '4.0.4'"});
                  },
                  [](const TransferRunTest&) { return Error(run_text::kWrongVersion); },
                  {"target"}},
        CheckCase{"SourceOfAnotherVersion",
                  [](const TransferRunTest& t) { return t.CardsRequest(); },
                  [](TransferRunTest& t) {
                    Execute(t.source, {"UPDATE GDBINFO SET VERSIYON = '4.1.0'"});
                  },
                  [](const TransferRunTest&) { return Error(run_text::kWrongVersion); },
                  {"source"}},
        CheckCase{"UnbilledPrepaidOrder",
                  [](const TransferRunTest& t) { return t.CardsRequest(); },
                  [](TransferRunTest& t) {
                    // An order marked prepaid whose FATURAID is -1 has no invoice; this refusal
                    // comes in a "Uyarı" box instead of "Hata".
                    Execute(t.source, {"INSERT INTO SIPARIS (ID, ONODEMELISIPARIS, FATURAID) "
                                       "VALUES (1, 1, -1)"});
                  },
                  [](const TransferRunTest&) {
                    return Box{"Uyarı", std::string(run_text::kUnbilledPrepaidOrders)};
                  },
                  {}},
        CheckCase{"TargetWithLinkTableOfKilledRun",
                  [](const TransferRunTest& t) { return t.CardsRequest(); },
                  [](TransferRunTest& t) {
                    // Only the table is made, with no run behind it; the expected command recovers
                    // the target HEDEF with the target password variable and the fixture's
                    // integration database.
                    Execute(t.target, {"CREATE TABLE LINKTABLE (TBLNO VARCHAR(4) NOT NULL, "
                                       "KAYNAKID INTEGER NOT NULL, HEDEFID INTEGER NOT NULL)"});
                  },
                  [](const TransferRunTest& t) {
                    return Error(run_text::LeftByKilledRun(run_text::RecoverCommand(
                        "HEDEF", kUser, run_text::kTargetPasswordVariable, t.integration)));
                  },
                  {}},
        CheckCase{"SourceWithTriggerOffFromKilledRun",
                  [](const TransferRunTest& t) { return t.CardsRequest(); },
                  [](TransferRunTest& t) { SwitchOffBySomeRun(t.source, "USERS_BIU"); },
                  [](const TransferRunTest& t) {
                    // Same refusal for a source trigger left off; the command names KAYNAK and the
                    // source password variable.
                    return Error(run_text::LeftByKilledRun(run_text::RecoverCommand(
                        "KAYNAK", kUser, run_text::kSourcePasswordVariable, t.integration)));
                  },
                  {}},
        CheckCase{"MovementSourceWithTriggerOffFromKilledRun",
                  [](const TransferRunTest& t) { return t.MovementRequest("YENI"); },
                  [](TransferRunTest& t) { SwitchOffBySomeRun(t.source, "USERS_BIU"); },
                  [](const TransferRunTest& t) {
                    // A movement run makes the same check on the source before it copies anything.
                    return Error(run_text::LeftByKilledRun(run_text::RecoverCommand(
                        "KAYNAK", kUser, run_text::kSourcePasswordVariable, t.integration)));
                  },
                  {}}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The overall bar's total is known from the start, its position only moves forward, and the
// last stage of the plan is the last the run begins: "Tamamlandı!" with the run's duration comes
// at the total itself.
void ExpectFixedTotalReached(const RecordingReporter& progress, const RunResult& result) {
  // The completion state is found by its exact text: run_text::kCompleted, then "Süre " and the
  // formatted duration, with kCompletedInfo as its info line.
  const auto completedShown =
      std::find_if(progress.shown.begin(), progress.shown.end(), [&](const ProgressState& s) {
        return s.part == std::string(run_text::kCompleted) + "Süre " +
                             FormatDuration(result.durationSeconds) &&
               s.info == run_text::kCompletedInfo;
      });
  ASSERT_NE(completedShown, progress.shown.end());
  EXPECT_GE(result.durationSeconds, 0);
  // The first state with a positive total marks when the plan became known; from there on the
  // total must not change and the position must never go back. For a total of 12, positions 0, 3,
  // 3, 7, 12 pass, while 7 followed by 5 fails.
  const auto planned = std::find_if(progress.shown.begin(), progress.shown.end(),
                                    [](const ProgressState& s) { return s.totalMaximum > 0; });
  ASSERT_NE(planned, progress.shown.end());
  int position = 0;
  for (auto s = planned; s != progress.shown.end(); ++s) {
    EXPECT_EQ(s->totalMaximum, planned->totalMaximum);
    EXPECT_GE(s->totalPosition, position);
    position = s->totalPosition;
  }
  // The completion state sits exactly at the total, so no planned stage was left out of the count
  // and none was counted twice.
  EXPECT_EQ(completedShown->totalPosition, planned->totalMaximum);
}

TEST_F(TransferRunTest, CardsRunCompletesAndRestoresTheTarget) {
  const RunResult result = Run(CardsRequest());

  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  // The report is shown when some step is not built yet, and names only such steps.
  std::vector<std::string> events = {"warning", "active", "idle"};
  // Whether a report appears depends on which steps of StandardRunPhases are built, so both
  // outcomes are accepted as long as the report holds only unbuilt steps.
  if (!result.reportLines.empty()) events.push_back("report");
  EXPECT_EQ(frontEnd.events, events);
  EXPECT_TRUE(OnlyStepsNotBuilt(result.reportLines));
  EXPECT_EQ(progress.messageBoxes, std::vector<Box>{});
  ExpectFixedTotalReached(progress, result);
  // A completed run leaves both bars at their end, whatever number of steps actually ran.
  EXPECT_EQ(progress.State().totalPosition, progress.State().totalMaximum);
  // More than one overall step must have been counted, so a run that did nothing cannot pass by
  // being at 1 of 1.
  EXPECT_GT(progress.State().totalPosition, 1);
  EXPECT_EQ(progress.State().currentPosition, progress.State().currentMaximum);
  EXPECT_GT(progress.State().currentPosition, 0);
  ExpectTargetRestored(target);
  EXPECT_EQ(InactiveTriggerCount(source), 0);
  // The helper procedures the run installs on the source and the target are dropped again once it
  // completes.
  for (const char* name : {"ODEMETAHSILAT_SELECT", "DEVIR_HAR_OLMAYAN_ODTAH_SIL"})
    EXPECT_FALSE(HasProcedure(source, name)) << name;
  EXPECT_FALSE(HasProcedure(target, "STK_FIS_DEL22"));
  // The target's transfer mark is stored with a CRLF line end, and its exact value is compared.
  EXPECT_EQ(Query(target, "SELECT DEVIR FROM GDBINFO").AsString(), "1000=1\r\n");
}

TEST_F(TransferRunTest, MovementRunCopiesAndRegistersTheNewCompany) {
  const RunResult result = Run(MovementRequest("YENI"));

  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  ExpectFixedTotalReached(progress, result);
  const std::string copy = dir.File("YENI.fdb");
  ASSERT_TRUE(fs::exists(copy));
  // The fixture registers three companies, so the new one takes ID 4, and the FIRMA_ID_GEN
  // generator is left at that same value.
  EXPECT_EQ(result.newCompanyId, 4);
  db::Attachment att = db::Attachment::Open(integration, ServerAccount());
  {
    db::Transaction tr(att);
    const auto rows =
        db::QueryAll(tr, "SELECT KOD, ADI, GIZLE, DEVIRTARIHI, PATH FROM FIRMA WHERE ID = 4");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsString(), "YENI");
    EXPECT_EQ(rows[0][1].AsString(), "Kaynak Ticaret A.Ş.");
    EXPECT_EQ(rows[0][2].AsInt(), 0);
    EXPECT_EQ(rows[0][3].AsDate(), (db::Date{2026, 1, 1}));
    // The stored PATH is in the encoded form, not plain text; decoding it must give back the
    // copy's full path.
    EXPECT_FALSE(IsPlainStoredPath(rows[0][4].AsString()));
    EXPECT_EQ(DecodeStoredPath(rows[0][4].AsString()), copy);
    EXPECT_EQ(tr.QueryValue("SELECT GEN_ID(FIRMA_ID_GEN, 0) FROM RDB$DATABASE").AsInt(), 4);
  }
  att.Close();
  // The copy is a database of its own, now of the new period; the source is as it was.
  EXPECT_EQ(Query(copy, "SELECT DEVIRTARIHI FROM FIRMA").AsDate(), (db::Date{2026, 1, 1}));
  // The copy carries the new period start and the source keeps 2025-01-01: the run changed only
  // the copy.
  EXPECT_EQ(Query(source, "SELECT DEVIRTARIHI FROM FIRMA").AsDate(), (db::Date{2025, 1, 1}));
  EXPECT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
  EXPECT_FALSE(fs::exists(source + ".delta"));
  // Neither a delta file beside the source nor the temporary .partial name of the copy is left
  // behind.
  EXPECT_FALSE(fs::exists(copy + ".partial"));
  ExpectTargetRestored(copy);
  // The kCopied stage must have appeared on the bar at least once during the run.
  const bool copyShown =
      std::any_of(progress.shown.begin(), progress.shown.end(),
                  [](const ProgressState& s) { return s.part == run_text::kCopied; });
  EXPECT_TRUE(copyShown);
}

// Refused after the warning or failing on the way, a movement run leaves neither a copy nor a
// registration behind, and the next run with the same code goes through.
TEST_F(TransferRunTest, MovementRunThatDoesNotCompleteLeavesNoCompany) {
  // Each case gives its own phases and expected outcome; the failing phases throw a database error
  // from the movement phase after the warning was accepted.
  struct Case {
    const char* name;
    void (*arrange)(TransferRunTest&);
    RunPhases phases;
    RunOutcome outcome;
  };
  RunPhases failing = StandardRunPhases();
  failing.movement = [](TransferContext&) { throw db::DbError(335544517, -836, "kesildi"); };
  const std::vector<Case> cases = {
      {"warning declined", [](TransferRunTest& t) { t.frontEnd.continueAfterWarning = false; },
       StandardRunPhases(), RunOutcome::kCancelled},
      {"read-only company list",
       [](TransferRunTest& t) { db::SetReadOnly(t.integration, true, ServerAccount()); },
       StandardRunPhases(), RunOutcome::kRefused},
      {"error in the phases", nullptr, failing, RunOutcome::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Recorders are reset so each case's events and boxes are compared on their own.
    frontEnd = RecordingFrontEnd();
    progress = RecordingReporter();
    if (c.arrange) c.arrange(*this);
    const RunResult result = Run(MovementRequest("YENI"), c.phases);
    EXPECT_EQ(result.outcome, c.outcome) << result.message;
    // The list is made writable again after every case, even where it was not set read-only, so
    // the next case and the final run can register a company.
    db::SetReadOnly(integration, false, ServerAccount());
    EXPECT_FALSE(fs::exists(dir.File("YENI.fdb")));
    EXPECT_FALSE(fs::exists(dir.File("YENI.fdb.partial")));
    EXPECT_EQ(Query(integration, "SELECT COUNT(*) FROM FIRMA WHERE KOD = 'YENI'").AsInt(), 0);
    EXPECT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
    // The same restoration checks used for a target are applied to the source, which a movement
    // run also changes while it works.
    ExpectTargetRestored(source);
  }
  // The company list's refusal gives the database's reason.
  frontEnd = RecordingFrontEnd();
  frontEnd.continueAfterWarning = true;
  // A completed run with the same code afterwards shows that none of the failed attempts left the
  // code taken or a file in the way.
  ASSERT_EQ(Run(MovementRequest("YENI")).outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(fs::exists(dir.File("YENI.fdb")));
}

// A code with Turkish letters keeps them in the company list; its file is named in ASCII.
TEST_F(TransferRunTest, MovementRunUnderATurkishCode) {
  // "ŞİRKET" is stored unchanged in FIRMA.KOD, while the file name comes out as SIRKET.fdb.
  const RunResult result = Run(MovementRequest("ŞİRKET"));
  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  EXPECT_TRUE(fs::exists(dir.File("SIRKET.fdb")));
  EXPECT_FALSE(fs::exists(dir.File("ŞİRKET.fdb")));
  EXPECT_EQ(Query(integration, "SELECT COUNT(*) FROM FIRMA WHERE KOD = 'ŞİRKET'").AsInt(), 1);
}

TEST_F(TransferRunTest, GivingUpAtTheWarningLeavesNoLinkTable) {
  frontEnd.continueAfterWarning = false;
  const RunResult result = Run(CardsRequest());

  EXPECT_EQ(result.outcome, RunOutcome::kCancelled);
  EXPECT_EQ(frontEnd.events, std::vector<std::string>{"warning"});
  ExpectTargetRestored(target);
  EXPECT_FALSE(HasProcedure(source, "ODEMETAHSILAT_SELECT"));
}

// One runner is used for both runs here, unlike Run, so this also shows a runner does not remember
// that it installed the helpers once.
TEST_F(TransferRunTest, SecondRunCreatesTheHelperProceduresAgain) {
  // What the phases of each run find installed.
  std::vector<std::string> seen;
  RunPhases phases = StandardRunPhases();
  phases.cards = [&](TransferContext& ctx) {
    const auto installed = [](db::Transaction& tr, const char* name) {
      return !tr.QueryValue("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?", {name})
                  .IsNull();
    };
    // "S" means the source's helper was installed when the cards phase ran and "T" the target's;
    // "-" marks a missing one. "ST" twice means both were installed again for the second run after
    // the first removed them.
    seen.push_back(
        std::string(installed(ctx.Old.Transaction(), "ODEMETAHSILAT_SELECT") ? "S" : "-") +
        (installed(ctx.New.Transaction(), "STK_FIS_DEL22") ? "T" : "-"));
  };
  IntegrationDatabase companies = IntegrationDatabase::Connect(integration);
  TransferRunner runner(progress, frontEnd, phases);
  for (int i = 0; i < 2; ++i) {
    const RunResult result = runner.StartTransfer(CardsRequest(), companies);
    ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
    EXPECT_FALSE(HasProcedure(source, "ODEMETAHSILAT_SELECT"));
    EXPECT_FALSE(HasProcedure(target, "STK_FIS_DEL22"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ST", "ST"}));
}

TEST_F(TransferRunTest, TargetsOwnFirmaRowTakesTheTransferDate) {
  struct Case {
    const char* name;
    std::vector<std::string> arrange;
    std::vector<std::string> expected;  // KOD|ADI|DEVIRTARIHI
  };
  const std::vector<Case> cases = {
      {"empty table gets one row", {"DELETE FROM FIRMA"}, {"HEDEF|Kaynak Ticaret A.Ş.|2026-01-01"}},
      {"every row takes the date",
       {"UPDATE FIRMA SET DEVIRTARIHI = '2024-05-01'",
        "INSERT INTO FIRMA (ID, KOD, ADI, DEVIRTARIHI) VALUES (2, 'ESKI', 'Eski', '2023-01-01')"},
       {"ESKI|Eski|2026-01-01", "HEDEF|Hedef Ticaret A.Ş.|2026-01-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins by making the target company again, so what the first case arranged does
    // not carry into the second.
    MakeCompany(target, "HEDEF", "Hedef Ticaret A.Ş.", {2026, 1, 1});
    Execute(target, c.arrange);
    ASSERT_EQ(Run(CardsRequest()).outcome, RunOutcome::kCompleted);
    db::Attachment att = db::Attachment::Open(target, ServerAccount());
    std::vector<std::string> rows;
    {
      db::Transaction tr(att);
      // Sorted by KOD, so ESKI comes before HEDEF in the expected list.
      for (const auto& row :
           db::QueryAll(tr, "SELECT KOD, ADI, DEVIRTARIHI FROM FIRMA ORDER BY KOD"))
        rows.push_back(row[0].AsString() + "|" + row[1].AsString() + "|" + row[2].AsString());
    }
    att.Close();
    EXPECT_EQ(rows, c.expected);
  }
}

TEST_F(TransferRunTest, ErrorMidRunRestoresEverythingAndShowsTheReport) {
  RunPhases phases = StandardRunPhases();
  // The phase adds a report line, switches two target triggers off through a TriggerSwitch and one
  // source trigger directly, then throws: the clean-up must restore all three.
  phases.cards = [](TransferContext& ctx) {
    ctx.Out.ReportLines.push_back("STOK tanımları aktarılamadı!");
    // A copy under way: triggers of the target off, and one of the source's whose switch is lost.
    TriggerSwitch copying(ctx.Out.Warnings);
    copying.SwitchOff(ctx.New, {"FIRMA_BI", "USERS_BIU"});
    SwitchTriggers(ctx.Old, {"USERS_BIU"}, false);
    throw db::DbError(335544517, -836, "bir hata");
  };
  const RunResult result = Run(CardsRequest(), phases);

  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_EQ(result.message, "bir hata");
  EXPECT_EQ(result.errorCode, 335544517);
  // The report is shown after the run turned idle and before the error message.
  EXPECT_EQ(frontEnd.events,
            (std::vector<std::string>{"warning", "active", "idle", "report", "error"}));
  EXPECT_EQ(frontEnd.reports,
            std::vector<std::vector<std::string>>{{"STOK tanımları aktarılamadı!"}});
  EXPECT_EQ(frontEnd.errors, std::vector<std::string>{"bir hata"});
  ExpectTargetRestored(target);
  EXPECT_EQ(InactiveTriggerCount(source), 0);
  // No DEVIR_TRIGGER_JOURNAL table is left on the source after the clean-up.
  EXPECT_FALSE(HasRelation(source, "DEVIR_TRIGGER_JOURNAL"));
  // After a failure both bars go back to zero, unlike a completed run, which leaves them at their
  // end.
  EXPECT_EQ(progress.State().currentPosition, 0);
  EXPECT_EQ(progress.State().totalPosition, 0);
}

// A stop asked for while a phase works ends the run at the start of the next step, and nothing
// after it runs (the rebuild, the target's FIRMA row); the clean-up restores the target as after
// an error and the next run starts without the request.
TEST_F(TransferRunTest, StopRequestEndsTheRunAtTheNextStepAndCleansUp) {
  bool stepAfterStopRan = false, rebuilt = false;
  RunPhases phases = StandardRunPhases();
  phases.cards = [&](TransferContext& ctx) {
    // RequestRunStop is called between the two rows; the stop takes effect at the next StartStep,
    // so the second ReportRow still runs but the code after the second StartStep does not.
    ctx.StartStep("Stok Kartları", "Aktarılıyor");
    TriggerSwitch copying(ctx.Out.Warnings);
    copying.SwitchOff(ctx.New, {"FIRMA_BI", "USERS_BIU"});
    ctx.Progress.ReportRow(1, 2);
    RequestRunStop();  // as "İptal" does while the rows are copied
    ctx.Progress.ReportRow(2, 2);
    ctx.StartStep("Cari Kartları", "Aktarılıyor");
    stepAfterStopRan = true;
  };
  // The rebuild phase must not run after a stop; this flag shows it.
  phases.rebuild = [&](TransferContext&) { rebuilt = true; };
  const RunResult result = Run(CardsRequest(), phases);

  EXPECT_EQ(result.outcome, RunOutcome::kStopped);
  EXPECT_EQ(result.message, run_text::kStopped);
  EXPECT_FALSE(stepAfterStopRan);
  EXPECT_FALSE(rebuilt);
  EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"warning", "active", "idle", "stopped"}));
  ExpectTargetRestored(target);
  EXPECT_EQ(InactiveTriggerCount(source), 0);
  EXPECT_FALSE(HasRelation(source, "DEVIR_TRIGGER_JOURNAL"));

  // The stop request is cleared before the second run, which must then complete as usual.
  ClearRunStop();
  frontEnd.events.clear();
  EXPECT_EQ(Run(CardsRequest()).outcome, RunOutcome::kCompleted);
}

TEST_F(TransferRunTest, ErrorInPreparationStillRestoresForcedWrites) {
  // The transfer mark cannot be read: preparation fails after forced writes went off.
  Execute(target, {"ALTER TABLE GDBINFO DROP DEVIR"});
  const RunResult result = Run(CardsRequest());

  EXPECT_EQ(result.outcome, RunOutcome::kFailed);
  EXPECT_NE(result.message.find("DEVIR"), std::string::npos) << result.message;
  // Only "warning" and "error": preparation failed before the run became active, yet forced writes
  // are still restored.
  EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"warning", "error"}));
  ExpectTargetRestored(target);
}

TEST_F(TransferRunTest, CompletedRunShowsItsReportLines) {
  RunPhases phases = StandardRunPhases();
  phases.cards = [](TransferContext& ctx) {
    // A report line and a closing message set in a completed run come back as reportLines and one
    // plain message on the reporter.
    ctx.Out.ReportLines.push_back("KASA tanımları aktarılamadı!");
    ctx.Out.EndMessage2 = "Açılış fişi oluşturuldu.";
  };
  const RunResult result = Run(CardsRequest(), phases);

  ASSERT_EQ(result.outcome, RunOutcome::kCompleted);
  EXPECT_EQ(result.reportLines, std::vector<std::string>{"KASA tanımları aktarılamadı!"});
  EXPECT_EQ(frontEnd.events, (std::vector<std::string>{"warning", "active", "idle", "report"}));
  EXPECT_EQ(progress.plainMessages, std::vector<std::string>{"Açılış fişi oluşturuldu."});
}

TEST_F(TransferRunTest, MaintenanceProgramIsOfferedAndRunWithTheTargetsSignIn) {
  const fs::path folder = dir.Path() / "program";
  fs::create_directories(folder);
  const fs::path program = folder / "Bakim.Exe";
  // The program also notes which password variables of the run reached it.
  std::ofstream(program) << "#!/bin/sh\necho \"$PWD|$1|$2|$3\" > ran.txt\n"
                            "env | grep -c -E '^DEVIR_(SOURCE_|TARGET_)?PASSWORD=' > env.txt\n";
  ::setenv("DEVIR_SOURCE_PASSWORD", "KAYNAKSIFRE", 1);
  ::setenv("DEVIR_TARGET_PASSWORD", "HEDEFSIFRE", 1);
  ::setenv("DEVIR_PASSWORD", "SIFRE", 1);
  // owner_all gives the script execute permission so it can be started.
  fs::permissions(program, fs::perms::owner_all);
  TransferRequest request = CardsRequest();
  request.programFolder = folder;

  frontEnd.runMaintenance = false;
  // Declined: the question is asked but the program is not started, so ran.txt must not exist.
  ASSERT_EQ(Run(request).outcome, RunOutcome::kCompleted);
  EXPECT_EQ(frontEnd.maintenanceQuestion, run_text::kMaintenanceQuestion);
  EXPECT_FALSE(fs::exists(folder / "ran.txt"));

  frontEnd.runMaintenance = true;
  ASSERT_EQ(Run(request).outcome, RunOutcome::kCompleted);
  std::ifstream ran(folder / "ran.txt");
  std::string line;
  std::getline(ran, line);
  // Started in its own folder with HEDEF, DEVIR and SIFRE as its three arguments.
  EXPECT_EQ(line, folder.string() + "|HEDEF|DEVIR|SIFRE");
  // The sign-in reaches it as its arguments only, never through the run's environment.
  std::ifstream passed(folder / "env.txt");
  std::getline(passed, line);
  EXPECT_EQ(line, "0");
  for (const char* name : {"DEVIR_SOURCE_PASSWORD", "DEVIR_TARGET_PASSWORD", "DEVIR_PASSWORD"})
    ::unsetenv(name);

  // Without the program nothing is asked.
  fs::remove(program);
  // The question is cleared so an empty value afterwards shows it was not asked again.
  frontEnd.maintenanceQuestion.clear();
  ASSERT_EQ(Run(request).outcome, RunOutcome::kCompleted);
  EXPECT_EQ(frontEnd.maintenanceQuestion, "");
}

TEST_F(TransferRunTest, TargetAttachedThroughTheServerByAnotherUserIsInUse) {
  // The private server scripts/test starts; the machine's own server is not ours to use.
  if (TestServer().empty()) GTEST_SKIP() << "needs the test server of scripts/test";
  TempDir shared(true);
  const std::string file = shared.File("HEDEF.fdb");
  fs::copy_file(target, file);
  TransferRequest request = CardsRequest();
  request.targetPath = ThroughServer(file);
  // The other attachment stays open through the server for the whole run and is closed only after
  // the checks.
  db::Attachment other = db::Attachment::Open(request.targetPath, ServerAccount());

  const RunResult result = Run(request);

  EXPECT_EQ(result.outcome, RunOutcome::kRefused);
  EXPECT_EQ(progress.messageBoxes, std::vector<Box>{Error(run_text::kInUse)});
  // Only the target selection is cleared when the target is in use.
  EXPECT_EQ(frontEnd.cleared, std::vector<std::string>{"target"});
  other.Close();
}

// A source named through a server with its port ("localhost/3057:/..."): the copy reaches its
// file on this computer, and the new company is named through the same server.
TEST_F(TransferRunTest, MovementRunThroughAServerNamedWithItsPortCopiesTheFile) {
  if (TestServer().empty()) GTEST_SKIP() << "needs the test server of scripts/test";
  TempDir shared(true);
  const std::string file = shared.File("KAYNAK.fdb");
  fs::copy_file(source, file);
  TransferRequest request = MovementRequest("YENI");
  request.sourcePath = ThroughServer(file);

  const RunResult result = Run(request);

  ASSERT_EQ(result.outcome, RunOutcome::kCompleted) << result.message;
  // The new company is expected under the same server address form as the source, both for the
  // query and for the path stored in FIRMA.
  const std::string copy = ThroughServer(shared.File("YENI.fdb"));
  EXPECT_EQ(Query(copy, "SELECT DEVIRTARIHI FROM FIRMA").AsDate(), (db::Date{2026, 1, 1}));
  EXPECT_EQ(
      DecodeStoredPath(Query(integration, "SELECT PATH FROM FIRMA WHERE KOD = 'YENI'").AsString()),
      copy);
  EXPECT_FALSE(fs::exists(shared.File("YENI.fdb.partial")));
}

}  // namespace
}  // namespace devir::test
