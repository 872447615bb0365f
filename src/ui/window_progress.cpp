#include "ui/window_progress.h"

#include <QCoreApplication>

#include "ui/transfer_window.h"
#include "ui/window_dialogs.h"

namespace devir::ui {
namespace {

// Rows of a big table come far faster than a screen shows them: between two texts the window
// gets its events this often, which keeps it painted without slowing the copy down.
constexpr auto kEventInterval = std::chrono::milliseconds(20);

}  // namespace

WindowProgress::WindowProgress(TransferWindow& window, WindowDialogs& dialogs)
    : window_(window), dialogs_(dialogs) {}

void WindowProgress::ShowMessageBox(std::string_view caption, std::string_view text) {
  dialogs_.ShowMessageBox(caption, text);
}

void WindowProgress::ShowPlainMessage(std::string_view text) { dialogs_.ShowPlainMessage(text); }

void WindowProgress::Show(const ProgressState& state) {
  const bool textChanged = state.part != shownPart_ || state.info != shownInfo_;
  if (textChanged) {
    window_.SetPart(ToQString(state.part));
    window_.SetInfo(ToQString(state.info));
    shownPart_ = state.part;
    shownInfo_ = state.info;
  }
  window_.SetTotalProgress(state.totalPosition, state.totalMaximum);
  window_.SetCurrentProgress(state.currentPosition, state.currentMaximum);
  window_.SetTimes(state.elapsedSeconds, state.remainingSeconds);

  const auto now = std::chrono::steady_clock::now();
  if (!textChanged && now - lastEvents_ < kEventInterval) return;
  lastEvents_ = now;
  QCoreApplication::processEvents();
}

}  // namespace devir::ui
