#include "engine/database_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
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
constexpr unsigned kBackupStalled = 0x0400;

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

void ExecuteDdl(db::Attachment& att, const std::string& sql) {
  db::Transaction tr(att);
  tr.Execute(sql);
  tr.Commit();
}

// The database in backup mode for the length of a scope.
class BackupMode {
 public:
  BackupMode(db::Attachment& att, std::vector<std::string>& warnings)
      : att_(att), warnings_(warnings) {
    ExecuteDdl(att_, "ALTER DATABASE BEGIN BACKUP");
    active_ = true;
  }
  BackupMode(const BackupMode&) = delete;
  BackupMode& operator=(const BackupMode&) = delete;
  ~BackupMode() {
    if (!active_) return;
    try {
      End();
    } catch (const std::exception& e) {
      // The database stays usable (changes go to its delta file); `devir recover` ends the mode.
      warnings_.push_back(att_.Database() +
                          " yedekleme kipinde kaldı (devir recover ile biter): " + e.what());
    }
  }
  void End() {
    active_ = false;
    ExecuteDdl(att_, "ALTER DATABASE END BACKUP");
  }

 private:
  db::Attachment& att_;
  std::vector<std::string>& warnings_;
  bool active_ = false;
};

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
  // The file is this copy's own (created or locked by it): removed unless kept.
  void Own() { owned_ = true; }

 private:
  std::filesystem::path file_;
  std::vector<std::string>& warnings_;
  bool keep_ = false;
  bool owned_ = false;
};

void CopyBytes(const std::filesystem::path& sourceFile, const std::filesystem::path& destFile,
               const CopyProgress& progress, PartialFile& partial) {
  FileDescriptor in(::open(sourceFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.Get() < 0) throw SystemError("cannot open", sourceFile);
  struct stat st {};
  if (::fstat(in.Get(), &st) != 0) throw SystemError("cannot read the size of", sourceFile);
  const mode_t mode = st.st_mode & 07777;
  FileDescriptor out(::open(destFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, mode));
  if (out.Get() < 0) throw SystemError("cannot create", destFile);
  // Locked as a database engine locks the files it opens: another run copying to the same file
  // meanwhile fails here instead of writing over this copy.
  if (::flock(out.Get(), LOCK_EX | LOCK_NB) != 0) throw SystemError("cannot lock", destFile);
  partial.Own();
  if (::ftruncate(out.Get(), 0) != 0) throw SystemError("cannot empty", destFile);
  if (::fchmod(out.Get(), mode) != 0) throw SystemError("cannot set the mode of", destFile);
  // Root copies for a server account: the copy belongs to whom the source belongs.
  if (::geteuid() == 0 && (st.st_uid != 0 || st.st_gid != 0) &&
      ::fchown(out.Get(), st.st_uid, st.st_gid) != 0)
    throw SystemError("cannot set the owner of", destFile);

  const uint64_t total = static_cast<uint64_t>(st.st_size);
  std::vector<char> buffer(1 << 20);
  uint64_t done = 0;
  for (;;) {
    const ssize_t n = ::read(in.Get(), buffer.data(), buffer.size());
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

void MarkCopyAsNormal(const std::filesystem::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
  if (fd.Get() < 0) throw SystemError("cannot open", file);
  unsigned char header[kHeaderBytes];
  if (::pread(fd.Get(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
    throw SystemError("cannot read the header of", file);
  const unsigned pageSize = ReadU16(header + kPageSizeOffset);
  const unsigned ods = ReadU16(header + kOdsOffset);
  const bool pageSizeOk = pageSize >= 1024 && (pageSize & (pageSize - 1)) == 0;
  if (header[0] != kHeaderPageType || !pageSizeOk || (ods & kOdsFirebirdFlag) == 0 ||
      (ods & ~kOdsFirebirdFlag) != kOdsMajor)
    throw std::runtime_error(file.string() + " is not a Firebird 3 database");
  const unsigned flags = ReadU16(header + kFlagsOffset);
  const unsigned state = flags & kBackupMask;
  if (state == 0) return;
  if (state != kBackupStalled)
    throw std::runtime_error(file.string() + " was copied while its backup mode was merging");
  const unsigned normal = flags & ~kBackupMask;
  const unsigned char bytes[2] = {static_cast<unsigned char>(normal & 0xFF),
                                  static_cast<unsigned char>(normal >> 8)};
  if (::pwrite(fd.Get(), bytes, 2, kFlagsOffset) != 2)
    throw SystemError("cannot write the header of", file);
  if (::fsync(fd.Get()) != 0) throw SystemError("cannot flush", file);
  fd.Close(file);
}

void CopyDatabaseFile(const std::string& connectPath, const std::filesystem::path& sourceFile,
                      const std::filesystem::path& destFile, const CopyProgress& progress,
                      std::vector<std::string>& warnings) {
  db::Attachment source = db::Attachment::Open(connectPath, ServerAccount());
  PartialFile partial(destFile, warnings);
  {
    BackupMode backup(source, warnings);
    CopyBytes(sourceFile, destFile, progress, partial);
    backup.End();
  }
  source.Close();
  MarkCopyAsNormal(destFile);
  partial.Keep();
}

bool InBackupMode(db::Transaction& tr) {
  return tr.QueryValue("SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt() != 0;
}

bool EndLeftBackupMode(db::Transaction& tr) {
  if (!InBackupMode(tr)) return false;
  tr.Execute("ALTER DATABASE END BACKUP");
  tr.CommitRetaining();
  return true;
}

}  // namespace devir
