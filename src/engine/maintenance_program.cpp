#include "engine/maintenance_program.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace devir {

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

  // The program runs in its own folder, as it was started from there.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int rc = posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
  pid_t pid = 0;
  if (rc == 0) rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, raw.data(), environ);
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
