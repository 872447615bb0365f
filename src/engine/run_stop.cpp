/*
 * Keeps one process-wide atomic flag: RequestRunStop sets it, StopIfRequested throws RunStopped
 * while it is set, and ClearRunStop resets it.
 */
#include "engine/run_stop.h"

#include <atomic>

namespace devir {
namespace {

std::atomic<bool> stopRequested{false};

}  // namespace

void RequestRunStop() noexcept { stopRequested.store(true); }

bool RunStopRequested() noexcept { return stopRequested.load(); }

void ClearRunStop() noexcept { stopRequested.store(false); }

void StopIfRequested() {
  if (RunStopRequested()) throw RunStopped();
}

}  // namespace devir
