// Progress of a run as the user sees it: a part text (lblPart), an info text (lblInfo), the
// overall bar (TotalProgress) and the bar of the current table (CurrentProgress), plus the
// message boxes a run shows. The window and the terminal implement Show and the boxes; the rules
// of Report live here once.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devir {

struct ProgressState {
  std::string part;  // lblPart
  std::string info;  // lblInfo
  int currentPosition = 0, currentMaximum = 0;
  int totalPosition = 0, totalMaximum = 0;
  // Since the run's plan (Plan), and what is likely left of it; -1 while unknown.
  int elapsedSeconds = -1;
  int remainingSeconds = -1;
};

// What is left of a run `fraction` (0..1) done after `elapsedSeconds`, assuming the rest goes at
// the pace so far; -1 while too little is done for a guess worth showing.
int EstimateRemainingSeconds(double fraction, double elapsedSeconds);

// "45 sn", "2 dk 05 sn", "1 sa 02 dk".
std::string FormatDuration(int seconds);

// What one Report call sets; fields left empty or 0 keep what the display shows. Calls name the
// fields they set: Report({.info = "Muadiller Aktarılıyor"}), Report({.currentPosition = row,
// .currentMaximum = rows}).
struct ProgressUpdate {
  std::string_view part;  // lblPart
  std::string_view info;  // lblInfo
  int currentPosition = 0;
  int currentMaximum = 0;
  int totalPosition = 0;
  int totalMaximum = 0;
};

class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;

  // Applies each field that is non-empty or non-zero, in this order: part text, info text, total
  // maximum, total position (the maximum is first raised to it when smaller), current maximum,
  // current position. Then Show() draws and lets the front end process its events.
  void Report(const ProgressUpdate& update);
  // A phase begins: its part and info texts replace what is shown (an empty text clears its
  // label, so that no text of an earlier phase stays), the overall bar moves to `totalPosition`
  // and the current bar starts empty, as the phase has counted no rows yet.
  void BeginStep(std::string_view part, std::string_view info, int totalPosition);
  // The current table's bar at row `row` of `rows`.
  void ReportRow(int row, int rows) { Report({.currentPosition = row, .currentMaximum = rows}); }
  // Both bars back to 0.
  void ResetBars();
  // A run of `stages` stages starts: the overall bar counts stages from here on, fixed at that
  // total, and the clock of the elapsed and remaining times starts. Positions and maxima that
  // steps report leave the overall bar alone then; only NextStage moves it.
  void Plan(int stages);
  // The next stage of the plan begins (never beyond the plan). Without a plan it does nothing.
  void NextStage();
  bool Planned() const { return planned_; }
  // Seconds since Plan.
  int ElapsedSeconds() const;
  // Where the time comes from (tests).
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }
  // Both bars at their end (a completed run).
  void FillBars();
  const ProgressState& State() const { return state_; }

  // A modal box of the suite's message dialog: caption "Hata" or "Uyarı", one "&Tamam" button.
  virtual void ShowMessageBox(std::string_view caption, std::string_view text) = 0;
  // A plain message box (the end messages of a run).
  virtual void ShowPlainMessage(std::string_view text) = 0;

 protected:
  // Draws the state; a window also processes its pending events here.
  virtual void Show(const ProgressState& state) = 0;

 private:
  // The times of the state, then Show.
  void Publish();

  ProgressState state_;
  bool planned_ = false;
  int stage_ = 0;
  Clock clock_ = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point started_{};
};

// Shows nothing and remembers everything: for tests and for runs without a display.
class RecordingReporter : public ProgressReporter {
 public:
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    messageBoxes.emplace_back(caption, text);
  }
  void ShowPlainMessage(std::string_view text) override { plainMessages.emplace_back(text); }

  std::vector<ProgressState> shown;  // every state Show received, in order
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // caption, text
  std::vector<std::string> plainMessages;
  bool keepStates = true;  // false keeps only the last state (long runs)

 protected:
  void Show(const ProgressState& state) override {
    if (keepStates || shown.empty())
      shown.push_back(state);
    else
      shown.back() = state;
  }
};

}  // namespace devir
