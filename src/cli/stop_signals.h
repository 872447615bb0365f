// Ctrl-C, SIGTERM and SIGHUP on the command line. The database engine in this process would
// otherwise take them and shut its attachments down under a running transfer; instead they are
// blocked in every thread from the start of main and taken by one thread of our own. While a
// transfer runs, the first asks it to stop at its next safe point (it then cleans up and the
// command ends with kStoppedStatus); a second ends the process at once, leaving what
// `devir recover` puts right. At any other time the first ends the process as the signal would.
#pragma once

namespace devir::cli {

// The exit status of a transfer stopped at the user's request after its clean-up.
inline constexpr int kStoppedStatus = 5;

// Call first thing in main, before any other thread exists.
void InstallStopSignals();

// While one lives, a signal asks the run to stop instead of ending the process.
class StoppableRun {
 public:
  StoppableRun();
  ~StoppableRun();
  StoppableRun(const StoppableRun&) = delete;
  StoppableRun& operator=(const StoppableRun&) = delete;
};

}  // namespace devir::cli
