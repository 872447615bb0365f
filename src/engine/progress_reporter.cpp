#include "engine/progress_reporter.h"

namespace devir {

void ProgressReporter::Report(std::string_view part, std::string_view info, int currentPosition,
                              int currentMaximum, int totalPosition, int totalMaximum) {
  if (!part.empty()) state_.part = part;
  if (!info.empty()) state_.info = info;
  if (totalMaximum != 0) state_.totalMaximum = totalMaximum;
  if (totalPosition != 0) {
    if (state_.totalMaximum < totalPosition) state_.totalMaximum = totalPosition;
    state_.totalPosition = totalPosition;
  }
  if (currentMaximum != 0) state_.currentMaximum = currentMaximum;
  if (currentPosition != 0) state_.currentPosition = currentPosition;
  Show(state_);
}

void ProgressReporter::ResetBars() {
  state_.currentPosition = 0;
  state_.totalPosition = 0;
  Show(state_);
}

}  // namespace devir
