/*
 * Blocks the stop signals and hands them to one detached thread that waits for them with sigwait.
 * The shared flag stoppable, set only while a StoppableRun lives, decides what the first signal
 * does. It either requests a run stop or ends the process with status 128 plus the signal number.
 */
#include "cli/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "engine/run_stop.h"

namespace devir::cli {
namespace {

std::atomic<bool> stoppable{false};

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void Say(const char* text) {
  // write(2) only: this thread must not wait for a lock the main thread holds.
  const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void Watch() {
  const sigset_t set = StopSet();
  bool asked = false;
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    // A second signal after a request ends the process at once; for example, a second SIGINT gives
    // status 130.
    if (!stoppable.load() || asked) {
      if (asked) Say("\ndevir: durduruldu; yarım kalanı \"devir recover\" düzeltir.\n");
      ::_exit(128 + signal);
    }
    asked = true;
    RequestRunStop();
    Say("\ndevir: devir ilk güvenli noktada durdurulup toparlanacak (hemen çıkmak için bir daha "
        "Ctrl-C).\n");
  }
}

}  // namespace

void InstallStopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(Watch).detach();
}

StoppableRun::StoppableRun() { stoppable.store(true); }
StoppableRun::~StoppableRun() { stoppable.store(false); }

}  // namespace devir::cli
