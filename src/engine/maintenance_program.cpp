#include "engine/maintenance_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace devir {

namespace {

// The passwords the run was given through its environment stay with the run: the program gets
// its user and password as its arguments, nothing more.
bool PassedOn(std::string_view entry) {
  for (std::string_view secret : kWithheldVariables)
    if (entry.size() > secret.size() && entry.substr(0, secret.size()) == secret &&
        entry[secret.size()] == '=')
      return false;
  return true;
}

}  // namespace

std::filesystem::path FindMaintenanceProgram(const std::filesystem::path& folder) {
  const std::filesystem::path program = folder / std::string(kMaintenanceProgramName);
  std::error_code ec;
  return std::filesystem::is_regular_file(program, ec) ? program : std::filesystem::path();
}

void RunMaintenanceProgram(const std::filesystem::path& programPath,
                           const std::vector<std::string>& arguments,
                           const std::function<bool()>& keepWaiting) {
  const std::filesystem::path program = std::filesystem::absolute(programPath);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  std::vector<char*> environment;
  for (char** e = environ; *e != nullptr; ++e)
    if (PassedOn(*e)) environment.push_back(*e);
  environment.push_back(nullptr);

  // The program runs in its own folder, as it was started from there, and takes signals as a
  // program of its own would (the command line keeps them blocked for its signal thread).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  int rc = posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
  pid_t pid = 0;
  if (rc == 0)
    rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, raw.data(),
                       environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));

  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return;
    if (done < 0 && errno != EINTR)
      throw std::runtime_error("cannot wait for " + program.string() + ": " + std::strerror(errno));
    if (keepWaiting && !keepWaiting()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace devir
