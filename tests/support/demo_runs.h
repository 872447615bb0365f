// Whole runs of the demo companies, as the tests that prove a run's figures over every card start
// them: the demo generated from the test templates, a request signed in as the demo's
// administrator, and a run with the standard phases whose front end confirms the warning and
// declines the maintenance program.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/value.h"
#include "demo/demo.h"
#include "engine/mismatch_list.h"
#include "run/transfer_run.h"
#include "support/test_db.h"

namespace devir::test {

// The demo companies generated into `folder` from the test templates.
demo::DemoResult GenerateTestDemo(const std::string& folder, uint64_t seed, double scale = 1);

// A run from `source` on `transferDate`, signed in there as the demo's administrator. Without a
// target it is a movement run into `newCode`; IntoNextPeriod makes it a cards run.
TransferRequest DemoRequest(const demo::DemoCompany& source, db::Date transferDate,
                            const std::string& newCode = {});
// The request's target becomes the demo's next-period company, signed in as its administrator.
void IntoNextPeriod(TransferRequest& request, const demo::DemoResult& demo);

// The file a movement run into `newCode` creates beside `source`.
std::string NewCompanyFile(const demo::DemoCompany& source, const std::string& newCode);

struct DemoRun {
  RunResult result;
  std::vector<MismatchRow> mismatches;
  std::vector<std::string> shownReport;  // what the front end was shown as "Devir Raporu"
  std::string shownError;                // what the front end was shown as the error
  size_t messageBoxes = 0;               // message boxes the run raised
};
// With the standard phases unless others are given.
DemoRun RunDemoTransfer(const TransferRequest& request, const demo::DemoResult& demo,
                        RunPhases phases = {});

// A suite whose tests share one demo (seed 7, scale 1), generated once for the suite into a
// folder of its own and removed after it.
class DemoSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    demo_ = std::make_unique<demo::DemoResult>(GenerateTestDemo(dir_->Path().string(), 7));
  }
  static void TearDownTestSuite() {
    demo_.reset();
    dir_.reset();
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<demo::DemoResult> demo_;
};

}  // namespace devir::test
