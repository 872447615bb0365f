// The transfer run behind the window's start button: the run's questions and end-of-run windows
// answered by the window (the warning "Devam"/"Vazgeç", "Devir Raporu", the mismatched-balance
// list, the maintenance question, the error box), the selectors cleared where a check asks it,
// and one TransferRunner for the life of the program, run with the window's selection, options
// and the program's folder. The window's controls are disabled from the press of the button
// until the run stops being active, and enabled again whatever happened; its progress area stays
// readable meanwhile. Closing the window during a run explains why it waits.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/transfer_run.h"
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

  // The warning with the summary of the run to come (SetSummary) above its buttons.
  bool ConfirmWarning() override;
  void SetSummary(std::vector<std::string> lines) { summary_ = std::move(lines); }
  const std::vector<std::string>& Summary() const { return summary_; }
  void ClearSourceSelection() override;
  void ClearTargetSelection() override;
  void ClearNewCompanyCode() override;
  void CompanyListChanged() override;
  // Active: the window's controls disabled with the wait cursor, the progress area readable;
  // idle: the controls enabled again.
  void SetRunActive(bool active) override;
  void ShowMismatchList(MismatchList& list) override;
  void ShowReport(const std::vector<std::string>& lines) override;
  // The system's Yes/No box, caption "Uyarı", question icon.
  bool AskMaintenance(std::string_view question) override;
  // Processes the window's events; false once the window was closed.
  bool KeepWaiting() override;
  // The suite's error box ("Hata") with the error's own text as detail; lblPart and lblInfo
  // keep saying that the run failed.
  void ShowError(std::string_view message) override;
  // "Uyarı" with the run's text; lblPart and lblInfo say that the run stopped and was undone
  // where it had to be.
  void ShowStopped(std::string_view message) override;

 private:
  TransferWindow& window_;
  WindowDialogs& dialogs_;
  std::vector<std::string> summary_;
};

// The summary of the run the window would start now: its companies, kind, date, changed options
// and the findings of a check run with the same choices (or why there are none).
std::vector<std::string> WindowRunSummary(TransferWindow& window, const TransferRequest& request);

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

  // How "İptal" and closing the window ask a run under way to stop at its next safe point,
  // where it cleans up as after an error. Without it the window offers no "İptal" and closing
  // during a run only explains why the window waits.
  void SetStopRequest(std::function<void()> request);

 protected:
  // Closing the window while a run is active does not leave the databases half done: the user
  // is told why the window waits and, when the run can be stopped, asked whether to stop it and
  // close afterwards.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TransferWindow& window_;
  WindowDialogs& dialogs_;
  std::filesystem::path programFolder_;
  WindowProgress progress_;
  WindowRunFrontEnd frontEnd_;
  TransferRunner runner_;
  bool running_ = false;
  bool closeAfterRun_ = false;
};

// The error box at the end of a failed run; the run's own error text is its detail.
inline constexpr std::string_view kRunFailedText = "Devir işlemi hata ile sona erdi.";

// Texts of closing the window during a run.
inline constexpr std::string_view kCloseWaitsForRun =
    "Devir işlemi sürüyor. Pencere, işlem bitip veri tabanları eski hâline getirilmeden "
    "kapatılamaz: yarıda kesilen bir devir, yeni çalışılacak firmayı yarım bırakır.";
inline constexpr std::string_view kCloseAsksToStop =
    "Devir işlemi sürüyor. Pencere, işlem durup veri tabanları eski hâline getirilmeden "
    "kapatılamaz: yarıda kesilen bir devir, yeni çalışılacak firmayı yarım bırakır.\n\n"
    "İşlem ilk güvenli noktada durdurulsun ve pencere ardından kapansın mı?";

}  // namespace devir::ui
