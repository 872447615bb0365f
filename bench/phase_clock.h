// Times the parts of a transfer run from its progress reports. A run names the part it is in
// (the part text of its reports) and some steps within a part by an info text ending in ".."
// ("... siliniyor..", "... Güncelleniyor...", "Aylıklar yeniden düzenleniyor.."), while the
// info text of single rows (a code, a number) does not end so. A part or step is timed from the
// report that names it to the report that names another; one that comes back adds to its earlier
// time. The clock is the run's ProgressReporter: it shows nothing and keeps the message boxes.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "engine/progress_reporter.h"

namespace devir::bench {

struct PhaseTime {
  std::string part;
  double seconds = 0;
  long reports = 0;  // progress reports while in this part
};

// Whether an info text names a step rather than a row.
bool IsStepCaption(std::string_view info);

class PhaseClock : public ProgressReporter {
 public:
  // Starts timing under `firstPart` until the run names a part of its own.
  void Start(std::string_view firstPart);
  // Stops timing; the time after the last report goes to `lastPart` when given, else to the part
  // the run was in. Returns the whole time since start.
  double Stop(std::string_view lastPart = {});

  // Parts in the order the run first named them.
  const std::vector<PhaseTime>& Phases() const { return phases_; }
  // Message boxes the run showed: "caption: text".
  const std::vector<std::string>& Messages() const { return messages_; }

  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowPlainMessage(std::string_view text) override;

 protected:
  void Show(const ProgressState& state) override;

 private:
  using Clock = std::chrono::steady_clock;
  void Enter(std::string_view part, Clock::time_point now);

  std::vector<PhaseTime> phases_;
  std::vector<std::string> messages_;
  size_t current_ = 0;  // index into phases_ of the running part
  std::string currentPart_;
  std::string lastPart_, lastInfo_;  // as last shown, to notice changes cheaply
  Clock::time_point started_, partStarted_;
  bool running_ = false;
};

}  // namespace devir::bench
