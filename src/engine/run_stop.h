// A request to stop the run at its next safe point: the window's "İptal" (and the command line's
// Ctrl-C) ask for it. The run checks it where it can stop cleanly (at the start of each step and
// before finishing) and then throws RunStopped, which ends the run through its clean-up: forced
// writes on again, the LINKTABLE dropped, the triggers it switched off active again.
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

// Safe to call from another thread or a signal-handling thread.
void RequestRunStop() noexcept;
bool RunStopRequested() noexcept;
// Forgets a request: a run that starts begins without one (the window runs many in turn).
void ClearRunStop() noexcept;
// Throws RunStopped when a stop was asked for.
void StopIfRequested();

}  // namespace devir
