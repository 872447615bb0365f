// The run's progress on the command line. On a terminal: the part text, the info text, the overall
// bar and the bar of the current table, redrawn in place a few times a second. Otherwise (a file
// or a pipe): one plain line for every new part text and every new info text. Message boxes are
// printed as "<caption>: <text>" lines on the message stream.
#pragma once

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "engine/progress_reporter.h"

namespace devir::cli {

class TerminalProgress : public ProgressReporter {
 public:
  // `display` receives the progress, `messages` the message boxes; `interactive` chooses the
  // drawing in place.
  TerminalProgress(std::FILE* display, std::ostream& messages, bool interactive);

  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowPlainMessage(std::string_view text) override;
  // Leaves what is drawn where it is; the next output starts below it.
  void Detach();

  // "[#####-----]  5/10" in `width` characters of bar.
  static std::string Bar(int position, int maximum, int width);

 protected:
  void Show(const ProgressState& state) override;

 private:
  void Draw(const ProgressState& state);

  std::FILE* display_;
  std::ostream& messages_;
  bool interactive_;
  int drawnLines_ = 0;  // lines of the drawing on screen, 0 when none
  std::string shownPart_, shownInfo_;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace devir::cli
