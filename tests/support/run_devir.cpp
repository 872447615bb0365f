#include "support/run_devir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/test_db.h"

extern char** environ;

namespace devir::test {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// File actions that send the child's output to two files; destroyed with the scope.
class Redirections {
 public:
  Redirections(const std::string& out, const std::string& err) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions_, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  ~Redirections() { posix_spawn_file_actions_destroy(&actions_); }
  Redirections(const Redirections&) = delete;
  Redirections& operator=(const Redirections&) = delete;
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

}  // namespace

CommandResult RunDevir(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  const std::string binary = DEVIR_BINARY;
  if (!std::filesystem::exists(binary))
    throw std::runtime_error("the devir binary is not built: " + binary);

  std::vector<std::string> environment{"DEVIR_SETTINGS=/dev/null"};
  environment.insert(environment.end(), env.begin(), env.end());
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool overridden = false;
    for (const std::string& own : environment) overridden |= NameOf(own) == NameOf(entry);
    if (!overridden) environment.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStrings{binary};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  TempDir dir;
  const std::string outFile = dir.File("stdout"), errFile = dir.File("stderr");
  Redirections redirections(outFile, errFile);
  pid_t pid = 0;
  if (const int rc =
          posix_spawn(&pid, binary.c_str(), redirections.Get(), nullptr, argv.data(), envp.data()))
    throw std::runtime_error("cannot start " + binary + ": " + std::strerror(rc));
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR)
      throw std::runtime_error("waiting for devir: " + std::string(std::strerror(errno)));

  CommandResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = ReadAll(outFile);
  result.err = ReadAll(errFile);
  return result;
}

}  // namespace devir::test
