// The progress of a run in the transfer window: the part and info texts in lblPart and lblInfo,
// the overall and current bars, and the run's message boxes through the window's dialogs. Every
// report also lets the window process its pending events, so that it keeps painting while the
// run works on the user-interface thread; the window itself is disabled for the run, so no
// control reacts meanwhile.
#pragma once

#include <chrono>
#include <string>

#include "engine/progress_reporter.h"

namespace devir::ui {

class TransferWindow;
class WindowDialogs;

class WindowProgress : public ProgressReporter {
 public:
  // Both must outlive the reporter.
  WindowProgress(TransferWindow& window, WindowDialogs& dialogs);

  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowPlainMessage(std::string_view text) override;

 protected:
  void Show(const ProgressState& state) override;

 private:
  TransferWindow& window_;
  WindowDialogs& dialogs_;
  std::string shownPart_, shownInfo_;
  std::chrono::steady_clock::time_point lastEvents_{};
};

}  // namespace devir::ui
