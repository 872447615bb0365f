// The transfer run behind the window's start button: the run's questions and end-of-run windows
// answered by the window (the warning "Devam"/"Vazgeç", "Devir Raporu", the mismatched-balance
// list, the maintenance question, the error box), the selectors cleared where a check asks it,
// and one TransferRunner for the life of the program, run with the window's selection, options
// and the program's folder. The window is disabled from the press of the button until the run
// stops being active, and enabled again whatever happened.
#pragma once

#include <QObject>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/transfer_run.h"
#include "run/run_phases.h"
#include "ui/window_progress.h"

namespace devir::ui {

class TransferWindow;
class WindowDialogs;

class WindowRunFrontEnd : public RunFrontEnd {
 public:
  // Both must outlive the front end.
  WindowRunFrontEnd(TransferWindow& window, WindowDialogs& dialogs);
  ~WindowRunFrontEnd() override;

  bool ConfirmWarning() override;
  void ClearSourceSelection() override;
  void ClearTargetSelection() override;
  void ClearNewCompanyCode() override;
  void CompanyListChanged() override;
  // Active: the window disabled and the wait cursor; idle: the window enabled, cursor normal.
  void SetRunActive(bool active) override;
  void ShowMismatchList(MismatchList& list) override;
  void ShowReport(const std::vector<std::string>& lines) override;
  // The system's Yes/No box, caption "Uyarı", question icon.
  bool AskMaintenance(std::string_view question) override;
  // Processes the window's events; false once the window was closed.
  bool KeepWaiting() override;
  // The suite's error box ("Hata").
  void ShowError(std::string_view message) override;

 private:
  TransferWindow& window_;
  WindowDialogs& dialogs_;
  bool waitCursor_ = false;
};

class WindowTransfer : public QObject {
  Q_OBJECT
 public:
  // Makes the window's start button run transfers. `window` and `dialogs` must outlive this
  // object; the maintenance program is looked for in `programFolder`. `phases` stay standard
  // unless a test puts its own in.
  WindowTransfer(TransferWindow& window, WindowDialogs& dialogs,
                 std::filesystem::path programFolder, RunPhases phases = StandardRunPhases());
  ~WindowTransfer() override;

  // One run with what the window shows, as the start button runs it. A press while a run is
  // under way (the maintenance program may still run) is ignored and gives std::nullopt.
  std::optional<RunResult> Start();
  bool Running() const { return running_; }
  TransferRunner& Runner() { return runner_; }

 protected:
  // While the window is disabled for a run it cannot be closed either.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TransferWindow& window_;
  WindowDialogs& dialogs_;
  std::filesystem::path programFolder_;
  WindowProgress progress_;
  WindowRunFrontEnd frontEnd_;
  TransferRunner runner_;
  bool running_ = false;
};

}  // namespace devir::ui
