// A request to stop the run at its next safe point: the command line asks for it on Ctrl-C,
// SIGTERM or SIGHUP. The run checks it where it can stop cleanly (between its stages and steps,
// during the file copy) and then throws RunStopped, which ends the run through its clean-up.
#pragma once

#include <exception>

namespace devir {

// Not a std::runtime_error: the row guards of the phases pass database errors over, but a stop
// must reach the run.
class RunStopped : public std::exception {
 public:
  const char* what() const noexcept override {
    return "Devir işlemi kullanıcının isteğiyle durduruldu.";
  }
};

// Safe to call from a signal-handling thread.
void RequestRunStop() noexcept;
bool RunStopRequested() noexcept;
// Throws RunStopped when a stop was asked for.
void StopIfRequested();

}  // namespace devir
