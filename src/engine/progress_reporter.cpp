#include "engine/progress_reporter.h"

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

void ProgressReporter::ResetBars() {
  state_.currentPosition = 0;
  state_.totalPosition = 0;
  Show(state_);
}

}  // namespace devir
