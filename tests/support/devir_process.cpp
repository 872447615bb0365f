/*
 * Starts the built devir binary as a child with posix_spawn. Its standard input comes from
 * /dev/null, and its standard output and error go to two files in a temporary folder. Tests can
 * then wait for it, signal or kill it, or poll its error file for a text. pid_ is positive while
 * the child is unreaped and becomes -1 once Wait, Kill or WaitForError reaps it, and the
 * destructor kills the child only while pid_ is positive. PrintedRecoverCommands splits printed
 * recover commands into words with a small shell-style splitter.
 */
#include "support/devir_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace devir::test {
namespace {

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Returns the part before the first '=', so "A=1" gives "A"; an entry with no '=' is returned
// whole.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

DevirProcess::DevirProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  const std::string binary = DEVIR_BINARY;
  if (!std::filesystem::exists(binary))
    throw std::runtime_error("the devir binary is not built: " + binary);
  // DEVIR_SETTINGS comes first, then the caller's entries, then each inherited variable whose name
  // is not already listed, so a caller's entry overrides the inherited one.
  std::vector<std::string> environment{"DEVIR_SETTINGS=/dev/null"};
  environment.insert(environment.end(), env.begin(), env.end());
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool overridden = false;
    for (const std::string& own : environment) overridden |= NameOf(own) == NameOf(entry);
    if (!overridden) environment.push_back(entry);
  }
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> rawArgs, rawEnv;
  // The pointers point into the strings of argv and environment, which stay alive and unchanged
  // until posix_spawn has returned.
  for (std::string& a : argv) rawArgs.push_back(a.data());
  rawArgs.push_back(nullptr);
  for (std::string& e : environment) rawEnv.push_back(e.data());
  rawEnv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // posix_spawn returns an error number instead of setting errno, which is why the message below
  // uses strerror(rc).
  const int rc =
      posix_spawn(&pid_, binary.c_str(), &actions, nullptr, rawArgs.data(), rawEnv.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(std::string("cannot start devir: ") + std::strerror(rc));
}

DevirProcess::~DevirProcess() {
  if (pid_ > 0) Kill();
}

int DevirProcess::Wait() {
  int status = 0;
  // Only waits that a signal interrupted are retried.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child that calls exit(3) gives 3, and one ended by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DevirProcess::Kill() {
  if (pid_ <= 0) return -1;  // already reaped; kill(-1) would reach every process
  ::kill(pid_, SIGKILL);
  return Wait();
}

void DevirProcess::Signal(int signal) { ::kill(pid_, signal); }

bool DevirProcess::WaitForError(const std::string& text) {
  for (;;) {
    // Polls every 20 ms. Once the child is reaped, the error file is checked one last time, since
    // the text may have been written just before the exit. While the child keeps running without
    // printing the text, this loop does not end.
    if (Err().find(text) != std::string::npos) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return Err().find(text) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\'')
        quoted = false;
      else
        word += c;
    } else if (c == '\'') {
      quoted = inWord = true;
    } else if (c == '\\' && i + 1 < line.size()) {
      word += line[++i];
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace

// Takes each "devir recover " up to the end of its line and skips the 6 characters of "devir ", so
// the words begin with recover. For example, "run: devir recover --x 'p q'" gives recover, --x and
// p q. Each search resumes one character after the last match.
std::vector<std::vector<std::string>> PrintedRecoverCommands(const std::string& text) {
  std::vector<std::vector<std::string>> commands;
  for (size_t start = text.find("devir recover "); start != std::string::npos;
       start = text.find("devir recover ", start + 1)) {
    const size_t end = text.find('\n', start);
    commands.push_back(ShellWords(
        text.substr(start + 6, end == std::string::npos ? std::string::npos : end - start - 6)));
  }
  return commands;
}

// The whole file is reread on every call, so the result holds whatever the child has written up to
// that moment.
std::string DevirProcess::Out() const { return ReadAll(out_); }
std::string DevirProcess::Err() const { return ReadAll(err_); }

}  // namespace devir::test
