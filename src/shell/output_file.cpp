#include "shell/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace devir {

namespace {

[[noreturn]] void Fail(const std::string& file, int error) {
  throw std::runtime_error("Dosya yazılamadı: " + file + "\r\n" + std::strerror(error));
}

}  // namespace

void WriteWholeFile(const std::string& file, std::string_view text) {
  // mkstemp needs a writable, NUL-terminated buffer ending in six X characters, so the name is
  // copied into one.
  std::vector<char> name(file.begin(), file.end());
  for (const char c : std::string_view(".XXXXXX")) name.push_back(c);
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(file, errno);
  const std::string temporary(name.data());
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(file, error);
  };
  // mkstemp makes the file private; the result gets the mode a plain create would give it, or
  // the one the file it replaces had.
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(file.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; with umask
    // 022 the mode becomes 0644.
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  }
  if (::fchmod(fd, mode) != 0) abandon(errno);
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried, and a short write continues from where it stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) abandon(errno);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(file, error);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(file, error);
  }
}

}  // namespace devir
