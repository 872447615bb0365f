// A request to stop the run under way at its next safe point. The command line asks for it on
// Ctrl-C, SIGTERM or SIGHUP; a window's cancel button calls RequestRunStop() while a run is
// under way. The run checks it where it can stop cleanly (each phase's start, between its stages,
// during the file copy) and then throws RunStopped, which ends the run through its clean-up with
// RunOutcome::kStopped. When the run has ended the request is spent: the next run starts without
// one.
#pragma once

namespace devir {

// Deliberately not a std::exception: the phases' guards pass database and other errors over and
// go on, a stop must reach the run.
struct RunStopped {};

// Safe to call from any thread, a signal-handling thread included.
void RequestRunStop() noexcept;
bool RunStopRequested() noexcept;
// Forgets a request; the runner calls it when a run has ended.
void ClearRunStop() noexcept;
// Throws RunStopped when a stop was asked for.
void StopIfRequested();

}  // namespace devir
