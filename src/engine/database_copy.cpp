#include "engine/database_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "shell/server_account.h"

namespace devir {
namespace {

// The database header page (page 0) as Firebird 3 writes it (ODS 12): page type at byte 0, page
// size at 16, ODS version at 18, header flags at 42, all little-endian.
constexpr size_t kHeaderBytes = 64;
constexpr unsigned char kHeaderPageType = 1;
constexpr size_t kPageSizeOffset = 16;
constexpr size_t kOdsOffset = 18;
constexpr size_t kFlagsOffset = 42;
constexpr unsigned kOdsFirebirdFlag = 0x8000;
constexpr unsigned kOdsMajor = 12;
constexpr unsigned kBackupMask = 0x0C00;

std::runtime_error SystemError(const std::string& what, const std::filesystem::path& file) {
  return std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // Closes and reports a failure of the last write-back.
  void Close(const std::filesystem::path& file) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw SystemError("cannot close", file);
  }

 private:
  int fd_;
};

unsigned ReadU16(const unsigned char* p) { return p[0] | (p[1] << 8); }

void CheckHeader(int fd, const std::filesystem::path& file) {
  unsigned char header[kHeaderBytes];
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  if (n < 0) throw SystemError("cannot read the header of", file);
  const unsigned pageSize = ReadU16(header + kPageSizeOffset);
  const unsigned ods = ReadU16(header + kOdsOffset);
  const bool pageSizeOk = pageSize >= 1024 && (pageSize & (pageSize - 1)) == 0;
  if (n != static_cast<ssize_t>(sizeof header) || header[0] != kHeaderPageType || !pageSizeOk ||
      (ods & kOdsFirebirdFlag) == 0 || (ods & ~kOdsFirebirdFlag) != kOdsMajor)
    throw std::runtime_error(file.string() + " is not a Firebird 3 database");
  // In backup mode the changes since it began are in the delta file beside it.
  if ((ReadU16(header + kFlagsOffset) & kBackupMask) != 0)
    throw std::runtime_error(file.string() + " is in backup mode (nbackup)");
}

// Removes a partly written copy unless kept.
class PartialFile {
 public:
  PartialFile(std::filesystem::path file, std::vector<std::string>& warnings)
      : file_(std::move(file)), warnings_(warnings) {}
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile() {
    if (keep_ || !owned_) return;
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    if (ec) warnings_.push_back(file_.string() + " silinemedi: " + ec.message());
  }
  void Keep() { keep_ = true; }
  // The file is this copy's own (created by it): removed unless kept.
  void Own() { owned_ = true; }

 private:
  std::filesystem::path file_;
  std::vector<std::string>& warnings_;
  bool keep_ = false;
  bool owned_ = false;
};

void CopyBytes(int in, const std::filesystem::path& sourceFile, const struct stat& st,
               const std::filesystem::path& destFile, const CopyProgress& progress,
               PartialFile& partial) {
  const mode_t mode = st.st_mode & 07777;
  FileDescriptor out(::open(destFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (out.Get() < 0) throw SystemError("cannot create", destFile);
  partial.Own();
  // Locked as a database engine locks the files it opens: a check for a copy under way in
  // another run sees it, and no engine opens it half-written.
  if (::flock(out.Get(), LOCK_EX | LOCK_NB) != 0) throw SystemError("cannot lock", destFile);
  if (::fchmod(out.Get(), mode) != 0) throw SystemError("cannot set the mode of", destFile);
  // Root copies for a server account: the copy belongs to whom the source belongs.
  if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0) &&
      ::fchown(out.Get(), st.st_uid, st.st_gid) != 0)
    throw SystemError("cannot set the owner of", destFile);

  const uint64_t total = static_cast<uint64_t>(st.st_size);
  std::vector<char> buffer(1 << 20);
  uint64_t done = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SystemError("cannot read", sourceFile);
    }
    if (n == 0) break;
    for (ssize_t written = 0; written < n;) {
      const ssize_t w = ::write(out.Get(), buffer.data() + written, n - written);
      if (w < 0) {
        if (errno == EINTR) continue;
        throw SystemError("cannot write", destFile);
      }
      written += w;
    }
    done += static_cast<uint64_t>(n);
    if (progress) progress(done, total);
  }
  if (::fsync(out.Get()) != 0) throw SystemError("cannot flush", destFile);
  out.Close(destFile);
}

}  // namespace

void CheckDatabaseHeader(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw SystemError("cannot open", file);
  CheckHeader(fd.Get(), file);
}

void CopyDatabaseFile(const std::filesystem::path& sourceFile,
                      const std::filesystem::path& destFile, const CopyProgress& progress,
                      std::vector<std::string>& warnings) {
  FileDescriptor in(::open(sourceFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) throw SystemError("cannot open", sourceFile);
  // Held until the copy is complete: meanwhile no engine can open the source.
  if (::flock(in.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK)
      throw SourceInUse(sourceFile.string() + " is open in a database engine");
    throw SystemError("cannot lock", sourceFile);
  }
  CheckHeader(in.Get(), sourceFile);
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0) throw SystemError("cannot read the size of", sourceFile);

  PartialFile partial(destFile, warnings);
  CopyBytes(in.Get(), sourceFile, st, destFile, progress, partial);
  partial.Keep();
}

namespace {

// A difference file recorded as backing up: RDB$FILE_FLAGS holds both the difference and the
// backing-up bit (0x60) while "BEGIN BACKUP" is in force.
constexpr const char* kBackupRecorded =
    "SELECT COUNT(*) FROM RDB$FILES WHERE BIN_AND(RDB$FILE_FLAGS, 96) = 96";

int BackupState(db::Transaction& tr) {
  return tr.QueryValue("SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt();
}

}  // namespace

bool InBackupMode(db::Transaction& tr) {
  return BackupState(tr) != 0 || tr.QueryValue(kBackupRecorded).AsInt() != 0;
}

bool EndLeftBackupMode(db::Transaction& tr) {
  const bool inEngine = BackupState(tr) != 0;
  const bool recorded = tr.QueryValue(kBackupRecorded).AsInt() != 0;
  if (!inEngine && !recorded) return false;
  // "END BACKUP" asks the record; the engine's state alone does not count for it.
  if (!recorded) {
    tr.Execute("ALTER DATABASE BEGIN BACKUP");
    tr.CommitRetaining();
  }
  tr.Execute("ALTER DATABASE END BACKUP");
  tr.CommitRetaining();
  return true;
}

}  // namespace devir
