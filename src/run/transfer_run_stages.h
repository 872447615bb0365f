// The stages of one transfer run, each in a file of its own. Private to this layer: the front
// ends see TransferRunner (run/transfer_run.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/transfer_context.h"
#include "run/transfer_run.h"

namespace devir {

// One press of the start button, in its stages: the checks (run_checks.cpp), a movement run's
// new company (new_company.cpp), preparation (run_preparation.cpp), the phases handed in by the
// front end, and finishing with the clean-up (run_finish.cpp).
class TransferRun {
 public:
  TransferRun(TransferRunner& runner, const TransferRequest& request,
              IntegrationDatabase& integration)
      : runner_(runner),
        progress_(runner.progress_),
        frontEnd_(runner.frontEnd_),
        request_(request),
        integration_(integration),
        ctx_(runner.progress_) {
    TakeRequest();
  }

  RunResult Execute();

 private:
  // The context's fields of the window, from the request: the one place they are set.
  void TakeRequest();
  // The checks; nothing is written before they all passed.
  bool Validate();
  bool Connect(Connection& connection, const std::string& path, void (RunFrontEnd::*clear)());
  // Refuses databases holding what a killed run left, naming the commands that put them right.
  bool FreeOfTraces();
  // Refuses tables of either database that cannot take what the run would write there.
  bool ShapesFit();
  // A movement run's new company (new_company.cpp): its code and files checked, its FIRMA row
  // held uncommitted, the copy made, and at the end the company completed or abandoned.
  bool CheckNewCompany();
  bool HoldRegistration();
  bool CopySource();
  void CompleteNewCompany();
  void AbandonNewCompany();
  // Everything after the checks up to the clean-up; true when the run completed.
  bool Work();
  void Prepare();
  void Finish();
  void WriteTargetFirmaRow();
  void CleanUp();
  void OfferMaintenance();
  bool Refuse(std::string_view caption, std::string_view text);
  // The `devir recover` command for the company `code`, signed in as the run's source user (the
  // closing company, a movement run's new company) or as its target user.
  enum class SignInAs { kSourceUser, kTargetUser };
  std::string RecoverCommandFor(std::string_view code, SignInAs user) const;
  // Runs a clean-up step; what fails is kept as a warning and the clean-up goes on.
  void Attempt(std::string_view what, const std::function<void()>& step);
  void Fail(const std::exception& error);
  void ShowEnd(bool completed);

  bool MovementRun() const { return ctx_.In.Options.MovementRun(); }
  // The name a movement run registers its company under.
  const std::string& NewCompanyName() const {
    return request_.newCompanyName.empty() ? ctx_.In.SourceCompanyName : request_.newCompanyName;
  }

  TransferRunner& runner_;
  ProgressReporter& progress_;
  RunFrontEnd& frontEnd_;
  const TransferRequest& request_;
  IntegrationDatabase& integration_;
  TransferContext ctx_;
  RunResult result_;

  // What the clean-up has to put back.
  bool prepared_ = false;         // preparation began: triggers may have been switched
  bool forcedWritesOff_ = false;  // the target writes asynchronously
  bool linkTableCreated_ = false;
  bool active_ = false;  // the front end shows the run as active

  // A movement run's new company: its FIRMA row held until the run completed, the copy's file
  // while the run works on it and the company's file, each as a path to connect with and as a
  // file of this computer.
  std::unique_ptr<db::Transaction> registration_;
  bool copied_ = false;  // the copy is made and is the run's target
  std::string finalPath_, partialPath_;
  std::string sourceFile_, newFile_, partialFile_;
};

}  // namespace devir
