// A `devir` process of this build running beside the test: started with no terminal (standard
// input from /dev/null) and its output in files, so that a test can wait for a line it prints,
// send it a signal or kill it, and read what it said.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/test_db.h"

namespace devir::test {

class DevirProcess {
 public:
  // Starts devir with `args`; the child reads no settings file (DEVIR_SETTINGS is /dev/null)
  // and gets `env` ("NAME=value") on top of this process's environment.
  DevirProcess(const std::vector<std::string>& args, const std::vector<std::string>& env);
  DevirProcess(const DevirProcess&) = delete;
  DevirProcess& operator=(const DevirProcess&) = delete;
  ~DevirProcess();  // kills it when still running

  // The exit status; -1 when the process did not exit normally.
  int Wait();
  // SIGKILL, then waits: -1 when it was killed, else the status it had already ended with.
  int Kill();
  void Signal(int signal);  // sends it, does not wait
  // Waits until standard error holds `text`; false when the process ended first.
  bool WaitForError(const std::string& text);
  std::string Out() const;
  std::string Err() const;

 private:
  TempDir files_;
  std::string out_ = files_.File("stdout");
  std::string err_ = files_.File("stderr");
  pid_t pid_ = -1;
};

// The arguments of every "devir recover ..." command printed in `text`, in order: what follows
// "devir" on its line, split as a POSIX shell splits words (single quotes included).
std::vector<std::vector<std::string>> PrintedRecoverCommands(const std::string& text);

}  // namespace devir::test
