/*
 * Reads passwords and yes/no answers from the controlling terminal. It returns nullopt when
 * standard input is not a terminal, /dev/tty cannot be opened or input ends. Tty owns the
 * descriptor for one question, and EchoOff turns echo off only around the password's read.
 * CompanyPassword prefers the environment variable over the terminal.
 */
#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/turkish_upper.h"

namespace devir::cli {
namespace {

// The controlling terminal, opened for reading and writing; closed by the destructor.
class Tty {
 public:
  Tty() : fd_(::open("/dev/tty", O_RDWR | O_CLOEXEC)) {}
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  ~Tty() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

  void Write(std::string_view text) const {
    while (!text.empty()) {
      const ssize_t n = ::write(fd_, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<size_t>(n));
    }
  }
  // One line without its line break; nullopt at the end of input.
  std::optional<std::string> ReadLine() const {
    std::string line;
    char c;
    for (;;) {
      const ssize_t n = ::read(fd_, &c, 1);
      // At end of input or on a read error, a partial last line is still returned; only an empty
      // one gives nullopt, while a blank line ended by a newline gives "".
      if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
      if (c == '\n') return line;
      // Carriage returns are dropped, so a line ending in CR LF reads the same as one ending in
      // LF.
      if (c != '\r') line.push_back(c);
    }
  }

 private:
  int fd_;
};

// Echo off while alive.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (::tcgetattr(fd_, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  ~EchoOff() {
    if (active_) ::tcsetattr(fd_, TCSAFLUSH, &saved_);
  }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

bool StartsLike(const std::string& answer, std::string_view word) {
  const std::string a = TurkishUpper(answer);
  const std::string w = TurkishUpper(word);
  // True when the uppercased answer is a non-empty prefix of the uppercased word. An empty answer
  // never matches, and yes is tried before no.
  return !a.empty() && w.compare(0, a.size(), a) == 0;
}

}  // namespace

bool HasTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<std::string> ReadSecret(std::string_view prompt) {
  if (!HasTerminal()) return std::nullopt;
  Tty tty;
  if (!tty.Ok()) return std::nullopt;
  tty.Write(prompt);
  std::optional<std::string> line;
  {
    EchoOff quiet(tty.Fd());
    line = tty.ReadLine();
  }
  tty.Write("\n");
  return line;
}

std::optional<bool> AskYesNo(std::string_view question, std::string_view yes, std::string_view no) {
  if (!HasTerminal()) return std::nullopt;
  Tty tty;
  if (!tty.Ok()) return std::nullopt;
  // An answer that matches neither word repeats the question; only end of input leaves the loop
  // without an answer.
  for (;;) {
    tty.Write(std::string(question) + " [" + std::string(yes) + "/" + std::string(no) + "] ");
    const std::optional<std::string> answer = tty.ReadLine();
    if (!answer) return std::nullopt;
    if (StartsLike(*answer, yes)) return true;
    if (StartsLike(*answer, no)) return false;
  }
}

std::optional<std::string> CompanyPassword(const std::string& variable, const std::string& code) {
  // A set variable wins even when it is empty; the terminal is asked only when the variable is
  // unset.
  if (const char* value = std::getenv(variable.c_str())) return std::string(value);
  return ReadSecret("Kullanıcı Şifresi (" + code + "): ");
}

}  // namespace devir::cli
