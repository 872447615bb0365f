/*
 * Holds the progress state shown to the user: part and info texts, a total bar and a current bar.
 * Before Plan, Report and BeginStep move the total bar directly; after Plan it counts stages and
 * only NextStage moves it, while the current bar tracks rows within a stage. Every change goes
 * through Publish, which adds elapsed and remaining seconds and hands the state to Show.
 */
#include "engine/progress_reporter.h"

#include <algorithm>
#include <cmath>

namespace devir {

int EstimateRemainingSeconds(double fraction, double elapsedSeconds) {
  // The first moments (connecting, counting rows) say little about the pace.
  if (fraction < 0.02 || elapsedSeconds < 2) return -1;
  if (fraction >= 1) return 0;
  // Scales the elapsed time by the share still undone: 0.25 done after 30 s gives 30 × 0.75 / 0.25
  // = 90 s.
  return static_cast<int>(std::lround(elapsedSeconds * (1 - fraction) / fraction));
}

std::string FormatDuration(int seconds) {
  seconds = std::max(seconds, 0);
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 60) return std::to_string(seconds) + " sn";
  if (seconds < 3600) return std::to_string(seconds / 60) + " dk " + two(seconds % 60) + " sn";
  // 3725 s gives "1 sa 02 dk"; 75 s gives "1 dk 15 sn".
  return std::to_string(seconds / 3600) + " sa " + two(seconds / 60 % 60) + " dk";
}

void ProgressReporter::Report(const ProgressUpdate& u) {
  // Empty texts and zero numbers mean "unchanged", so Report can never set a value back to zero;
  // BeginStep and ResetBars do that.
  if (!u.part.empty()) state_.part = u.part;
  if (!u.info.empty()) state_.info = u.info;
  if (!planned_) {
    if (u.totalMaximum != 0) state_.totalMaximum = u.totalMaximum;
    if (u.totalPosition != 0) {
      if (state_.totalMaximum < u.totalPosition) state_.totalMaximum = u.totalPosition;
      state_.totalPosition = u.totalPosition;
    }
  }
  if (u.currentMaximum != 0) state_.currentMaximum = u.currentMaximum;
  if (u.currentPosition != 0) state_.currentPosition = u.currentPosition;
  Publish();
}

void ProgressReporter::BeginStep(std::string_view part, std::string_view info, int totalPosition) {
  state_.part = part;
  state_.info = info;
  if (!planned_) {
    if (state_.totalMaximum < totalPosition) state_.totalMaximum = totalPosition;
    state_.totalPosition = totalPosition;
  }
  state_.currentPosition = 0;
  state_.currentMaximum = 0;
  Publish();
}

void ProgressReporter::FillBars() {
  // At least 1, so the bar can be drawn full even when nothing was counted.
  state_.totalMaximum = std::max({state_.totalMaximum, state_.totalPosition, 1});
  state_.totalPosition = state_.totalMaximum;
  state_.currentMaximum = std::max({state_.currentMaximum, state_.currentPosition, 1});
  state_.currentPosition = state_.currentMaximum;
  Publish();
}

void ProgressReporter::ResetBars() {
  state_.currentPosition = 0;
  state_.totalPosition = 0;
  Publish();
}

void ProgressReporter::Plan(int stages) {
  planned_ = true;
  stage_ = 0;
  started_ = clock_();
  state_.totalMaximum = std::max(stages, 1);
  state_.totalPosition = 0;
  state_.currentPosition = 0;
  state_.currentMaximum = 0;
  Publish();
}

void ProgressReporter::NextStage() {
  if (!planned_) return;
  stage_ = std::min(stage_ + 1, state_.totalMaximum);
  state_.totalPosition = stage_;
  state_.currentPosition = 0;
  state_.currentMaximum = 0;
  Publish();
}

int ProgressReporter::ElapsedSeconds() const {
  if (!planned_) return -1;
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(clock_() - started_).count());
}

void ProgressReporter::Publish() {
  state_.elapsedSeconds = ElapsedSeconds();
  state_.remainingSeconds = -1;
  if (planned_ && state_.totalMaximum > 0) {
    // The stage under way counts as far as its rows went.
    const double current =
        state_.currentMaximum > 0
            ? std::clamp(static_cast<double>(state_.currentPosition) / state_.currentMaximum, 0.0,
                         1.0)
            : 0.0;
    // A totalPosition of k means stage k is under way, so k-1 stages count as whole: stage 3 of 10
    // at 50 of 100 rows gives 2.5, a fraction of 0.25.
    const double done =
        std::max(state_.totalPosition - 1, 0) + (state_.totalPosition > 0 ? current : 0.0);
    state_.remainingSeconds =
        EstimateRemainingSeconds(done / state_.totalMaximum, state_.elapsedSeconds);
  }
  Show(state_);
}

}  // namespace devir
