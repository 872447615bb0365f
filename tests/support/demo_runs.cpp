/*
 * Builds and runs whole transfers over generated demo companies. GenerateTestDemo generates them
 * from the test data templates. DemoRequest fills a request from one demo company, signed in as
 * the demo administrator, and IntoNextPeriod points that request at the demo's target company,
 * reading the ADMIN user's ID from that database. RunDemoTransfer runs the request through
 * TransferRunner with a front end that needs no user. It then copies the result, the mismatch
 * rows, the shown report and error, and the number of message boxes into a DemoRun.
 */
#include "support/demo_runs.h"

#include <filesystem>

#include "db/database.h"
#include "engine/progress_reporter.h"
#include "run/run_phases.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

// Confirms every warning, shows no mismatch list and declines maintenance. It keeps the last
// report and the last error it was given, for RunDemoTransfer to copy out.
class DemoFrontEnd : public RunFrontEnd {
 public:
  bool ConfirmWarning() override { return true; }
  void ShowMismatchList(MismatchList&) override {}
  void ShowReport(const std::vector<std::string>& lines) override { report = lines; }
  bool AskMaintenance(std::string_view) override { return false; }
  void ShowError(std::string_view message) override { error = message; }
  std::vector<std::string> report;
  std::string error;
};

}  // namespace

demo::DemoResult GenerateTestDemo(const std::string& folder, uint64_t seed, double scale) {
  demo::DemoOptions o(folder, scale, seed);
  const fs::path data = DEVIR_TEST_DATA;
  o.blankCompany = (data / "company.fdb").string();
  o.blankIntegration = (data / "integration.fdb").string();
  return demo::GenerateDemo(o);
}

TransferRequest DemoRequest(const demo::DemoCompany& source, db::Date transferDate,
                            const std::string& newCode) {
  TransferRequest r;
  r.sourceCode = source.code;
  r.sourcePath = source.file;
  r.sourceCompanyName = source.name;
  // The request takes the hidden flag as an integer, 1 or 0.
  r.sourceHidden = source.hidden ? 1 : 0;
  r.sourceUser = demo::kAdmin.name;
  r.sourcePassword = demo::kAdmin.password;
  r.sourcePeriodStart = source.periodStart;
  r.transferDate = transferDate;
  r.newCompanyCode = newCode;
  return r;
}

void IntoNextPeriod(TransferRequest& r, const demo::DemoResult& demo) {
  // A request with a new company code and no target would be a movement run. Clearing the code
  // leaves only the target filled in below.
  r.newCompanyCode.clear();
  r.targetCode = demo.target.code;
  r.targetPath = demo.target.file;
  r.targetUser = demo::kAdmin.name;
  r.targetPassword = demo::kAdmin.password;
  // The attachment and its transaction are closed before returning, so the ID lookup leaves no
  // connection open on the target.
  db::Attachment att = db::Attachment::Open(demo.target.file, ServerAccount());
  {
    db::Transaction tr(att);
    r.targetUserId = tr.QueryValue("SELECT ID FROM USERS WHERE USERNAME = 'ADMIN'").AsInt();
    tr.Commit();
  }
  att.Close();
}

std::string NewCompanyFile(const demo::DemoCompany& source, const std::string& newCode) {
  const fs::path file = source.file;
  // The new file keeps the source's folder and extension, so for a source at /d/DEMO.fdb and code
  // NEW the result is /d/NEW.fdb.
  return (file.parent_path() / (newCode + file.extension().string())).string();
}

DemoRun RunDemoTransfer(const TransferRequest& request, const demo::DemoResult& demo,
                        RunPhases phases) {
  // A RunPhases with no cards phase counts as empty, so the default {} argument runs the standard
  // phases.
  if (!phases.cards) phases = StandardRunPhases();
  RecordingReporter progress;
  progress.keepStates = false;
  DemoFrontEnd frontEnd;
  IntegrationDatabase companies = IntegrationDatabase::Connect(demo.integration);
  TransferRunner runner(progress, frontEnd, std::move(phases));
  DemoRun run;
  run.result = runner.StartTransfer(request, companies);
  // The mismatch rows are copied out while the runner that holds them is still alive.
  run.mismatches = runner.Mismatches().Rows();
  run.shownReport = frontEnd.report;
  run.shownError = frontEnd.error;
  run.messageBoxes = progress.messageBoxes.size();
  return run;
}

}  // namespace devir::test
