// A movement run's new company. Nothing of it exists for the suite until the run is complete:
// the checks look at the code and the files without writing; then the company's FIRMA row is
// inserted and held uncommitted (so that a refusal of the company list comes before any copy),
// the source is copied under the copy's name ("<code>.fdb.partial") and the run works on that
// copy; at the end the row is committed and the copy takes its name. A run that fails or stops
// rolls the row back and removes the copy; a killed run leaves at most the copy, which the next
// run with the same code removes, or, killed between the commit and the rename, a company that
// `devir recover` puts in place. The copy itself only reads the source (engine/database_copy.h).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "db/charset.h"
#include "engine/database_copy.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "engine/run_report.h"
#include "engine/run_stop.h"
#include "engine/test_pause.h"
#include "run/transfer_run_stages.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/server_path.h"
#include "shell/suite_cipher.h"
#include "shell/turkish_upper.h"

namespace devir {

namespace {

// "C:\DATA\" of "C:\DATA\X.FDB", "host:/data/" of "host:/data/x.fdb": up to the last separator.
std::string FolderPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// ".FDB" of "C:\DATA\X.FDB"; "" when the file name has no extension.
std::string ExtensionPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot));
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The code names a file beside the source and is passed to other programs as an argument: no
// path, no character a file name or a command line would read differently, and only letters the
// company list can store.
bool UsableAsFileName(const std::string& code) {
  if (code.empty() || code == "." || code == ".." || code.front() == '-' || code.front() == '.' ||
      code.back() == '.')
    return false;
  for (const char c : code) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|'`$").find(c) != std::string::npos)
      return false;
  }
  try {
    const std::string bytes = db::Utf8ToWin1254(code);
    for (const char c : bytes)
      if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
        return false;  // control characters of code page 1254's upper half
  } catch (const std::runtime_error&) {
    return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

const Company* FindSameCode(const CompanyList& companies, std::string_view code) {
  for (const Company& company : companies.Rows())
    if (SameTypedName(company.kod, code)) return &company;
  return nullptr;
}

int MiB(uint64_t bytes) { return static_cast<int>((bytes + (1 << 20) - 1) >> 20); }

// Whether a database engine (a server, or another program embedding one) holds the file open:
// it keeps an exclusive lock on every database file it opens.
bool HeldByDatabaseEngine(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

}  // namespace

bool TransferRun::CheckNewCompany() {
  // The code is trimmed before the lists are searched, so " X" cannot pass as another company.
  const std::string code = Trim(request_.newCompanyCode);
  if (!UsableAsFileName(code))
    return Refuse(run_text::kErrorCaption, run_text::kUnusableNewCompanyCode);
  if (Utf8Length(code) > run_text::kNewCompanyCodeMaxLength)
    return Refuse(run_text::kErrorCaption, run_text::kNewCompanyCodeTooLong);

  // The code keeps its letters; its file is named in ASCII, which every file system, share and
  // code page spells alike ("YENİ2026" in YENI2026.fdb).
  const std::string fileName = TurkishToAscii(code);
  if (!IsAscii(fileName)) return Refuse(run_text::kErrorCaption, run_text::kUnusableNewCompanyCode);

  ctx_.In.NewFirmaName = code;
  const std::string folder = FolderPart(ctx_.In.SourcePath);
  const std::string ext = ExtensionPart(ctx_.In.SourcePath);
  finalPath_ = folder + fileName + ext;
  partialPath_ = PartialCopyName(finalPath_);

  // The files of a database served by another computer cannot be reached from here.
  try {
    sourceFile_ = NativeDatabasePath(ctx_.In.SourcePath, ComputerName());
    newFile_ = NativeDatabasePath(folder, ComputerName()) + fileName + ext;
  } catch (const std::runtime_error&) {
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  partialFile_ = PartialCopyName(newFile_);

  // Hidden companies count too: two companies under one code could not be told apart by it. Codes
  // compare as users type them: "newd" is the company "NEWD".
  if (const Company* company = FindSameCode(integration_.All(), code)) {
    if (!FileAwaitingItsCopy(company->Path()).empty())
      return Refuse(run_text::kErrorCaption,
                    run_text::NewCompanyNotInPlace(RecoverCommandFor(code, SignInAs::kSourceUser)));
    return Refuse(run_text::kErrorCaption, run_text::kCodeExists);
  }

  if (PathExists(newFile_)) {
    frontEnd_.ClearNewCompanyCode();
    return Refuse(run_text::kErrorCaption,
                  run_text::TargetFileExists(folder, ctx_.In.Options.NewCompanyLabel()));
  }
  // A copy under way in another run; one left by a killed run is removed once the run starts.
  if (PathExists(partialFile_) && HeldByDatabaseEngine(partialFile_))
    return Refuse(run_text::kErrorCaption, run_text::kInUse);
  return true;
}

bool TransferRun::HoldRegistration() {
  try {
    registration_ = std::make_unique<db::Transaction>(integration_.Attachment());
    // Drawn, not read and set: two runs through one server never take the same ID.
    ctx_.Facts.NewCompanyId =
        registration_->QueryValue("SELECT GEN_ID(FIRMA_ID_GEN, 1) FROM RDB$DATABASE").AsInt();
    result_.newCompanyId = ctx_.Facts.NewCompanyId;
    db::Statement insert(*registration_,
                         "INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES "
                         "(:ID,:KOD,:ADI,:GIZLE,:DEVIRTARIHI,:PATH)");
    insert.Set("ID", ctx_.Facts.NewCompanyId)
        .Set("KOD", ctx_.In.NewFirmaName)
        .Set("ADI", NewCompanyName())
        .Set("GIZLE", ctx_.In.SourceHidden)
        .Set("DEVIRTARIHI", ctx_.In.TransferDate)
        .Set("PATH", EncodeStoredPath(finalPath_));
    insert.Execute();
  } catch (const db::DbError& e) {
    NoteIgnoredError(ctx_, "FIRMA", e);
    registration_.reset();  // rolled back
    return Refuse(run_text::kErrorCaption,
                  run_text::RegistrationFailed(ctx_.Facts.NewCompanyId) + "\n" + e.what());
  }
  PauseForTestsAt(kPauseRegistrationHeld);
  return true;
}

bool TransferRun::CopySource() {
  if (PathExists(partialFile_)) {
    std::error_code ec;
    std::filesystem::remove(partialFile_, ec);
    if (ec) {
      progress_.Report({.part = run_text::kCopyFailedPart});
      return Refuse(run_text::kErrorCaption,
                    run_text::CopyFailed(partialFile_) + "\n" + ec.message());
    }
    ctx_.Out.Warnings.push_back(run_text::LeftCopyRemoved(partialFile_));
  }

  progress_.Report({.part = run_text::kCopying});
  // The copy takes the source file only when no engine has it open, the run's own included.
  ctx_.Old.Disconnect();
  bool paused = false;
  std::exception_ptr stopped;
  std::string failure;
  try {
    CopyDatabaseFile(
        sourceFile_, partialFile_,
        [&](uint64_t done, uint64_t total) {
          progress_.ReportRow(MiB(done), MiB(total));
          if (!paused) {
            paused = true;
            PauseForTestsAt(kPauseCopying);
          }
          StopIfRequested();  // the partial copy is removed on the way out
        },
        ctx_.Out.Warnings);
  } catch (const RunStopped&) {
    stopped = std::current_exception();
  } catch (const SourceInUse&) {
    failure = run_text::CopyFailed(sourceFile_);
  } catch (const std::exception& e) {
    failure = run_text::CopyFailedBecause(sourceFile_, e.what());
  }
  ctx_.Old.Reconnect();
  if (stopped) std::rethrow_exception(stopped);
  if (!failure.empty()) {
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, failure);
  }
  if (!PathExists(partialFile_)) {
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  progress_.Report({.part = run_text::kCopied});
  ctx_.In.TargetPath = partialPath_;
  copied_ = true;
  PauseForTestsAt(kPauseCopied);
  return true;
}

void TransferRun::CompleteNewCompany() {
  try {
    registration_->Commit();
  } catch (const db::DbError& e) {
    registration_.reset();
    NoteIgnoredError(ctx_, "FIRMA", e);
    AbandonNewCompany();
    throw db::DbError(e.Code(), e.SqlCode(),
                      run_text::RegistrationFailed(ctx_.Facts.NewCompanyId) + "\n" + e.what());
  }
  registration_.reset();
  PauseForTestsAt(kPauseRegistered);
  std::error_code ec;
  std::filesystem::rename(partialFile_, newFile_, ec);
  if (ec)
    ctx_.Out.Warnings.push_back(newFile_ + ": " + ec.message() + "\n" +
                                run_text::NewCompanyNotInPlace(RecoverCommandFor(
                                    ctx_.In.NewFirmaName, SignInAs::kSourceUser)));
  ctx_.In.TargetPath = finalPath_;
  Attempt("FIRMA", [&] { integration_.Refresh(); });
  frontEnd_.CompanyListChanged();
}

void TransferRun::AbandonNewCompany() {
  registration_.reset();  // the FIRMA row rolled back
  if (partialFile_.empty() || !PathExists(partialFile_)) return;
  std::error_code ec;
  std::filesystem::remove(partialFile_, ec);
  if (ec)
    ctx_.Out.Warnings.push_back(partialFile_ +
                                " silinemedi (bir sonraki devir siler): " + ec.message());
}

}  // namespace devir
