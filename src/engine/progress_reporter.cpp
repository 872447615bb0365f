#include "engine/progress_reporter.h"

#include <algorithm>

namespace devir {

void ProgressReporter::Report(const ProgressUpdate& u) {
  if (!u.part.empty()) state_.part = u.part;
  if (!u.info.empty()) state_.info = u.info;
  if (u.totalMaximum != 0) state_.totalMaximum = u.totalMaximum;
  if (u.totalPosition != 0) {
    if (state_.totalMaximum < u.totalPosition) state_.totalMaximum = u.totalPosition;
    state_.totalPosition = u.totalPosition;
  }
  if (u.currentMaximum != 0) state_.currentMaximum = u.currentMaximum;
  if (u.currentPosition != 0) state_.currentPosition = u.currentPosition;
  Show(state_);
}

void ProgressReporter::BeginStep(std::string_view part, std::string_view info, int totalPosition) {
  state_.part = part;
  state_.info = info;
  if (state_.totalMaximum < totalPosition) state_.totalMaximum = totalPosition;
  state_.totalPosition = totalPosition;
  state_.currentPosition = 0;
  state_.currentMaximum = 0;
  Show(state_);
}

void ProgressReporter::FillBars() {
  state_.totalMaximum = std::max({state_.totalMaximum, state_.totalPosition, 1});
  state_.totalPosition = state_.totalMaximum;
  state_.currentMaximum = std::max({state_.currentMaximum, state_.currentPosition, 1});
  state_.currentPosition = state_.currentMaximum;
  Show(state_);
}

void ProgressReporter::ResetBars() {
  state_.currentPosition = 0;
  state_.totalPosition = 0;
  Show(state_);
}

}  // namespace devir
