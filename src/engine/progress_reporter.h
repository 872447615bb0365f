// Progress of a run as the user sees it: a part text (lblPart), an info text (lblInfo), the
// overall bar (TotalProgress) and the bar of the current table (CurrentProgress), plus the
// message boxes a run shows. The window and the terminal implement Show and the boxes; the rules
// of Report live here once.
#pragma once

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
};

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
  // Both bars back to 0 (the start of a run, the end of one that did not complete).
  void ResetBars();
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
  ProgressState state_;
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
