// A movement run's new company: the copy of the source file beside it under the new code, and
// the company registered in the integration database.
#include "db/services.h"
#include "engine/database_copy.h"
#include "engine/run_messages.h"
#include "engine/run_report.h"
#include "engine/transfer_run_stages.h"
#include "shell/integration_database.h"
#include "shell/server_path.h"
#include "shell/suite_cipher.h"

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

int MiB(uint64_t bytes) { return static_cast<int>((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

bool TransferRun::CopyAndRegister() {
  // The code is trimmed before the list is searched, so " X" cannot pass as another company.
  const std::string code = Trim(request_.newCompanyCode);
  // The code names the new file beside the source: it may not lead anywhere else.
  if (code.empty() || code == "." || code == ".." ||
      code.find_first_of("/\\:") != std::string::npos)
    return Refuse(run_text::kErrorCaption, run_text::kUnusableNewCompanyCode);
  if (integration_.Listed().Find(code) != nullptr)
    return Refuse(run_text::kErrorCaption, run_text::kCodeExists);

  ctx_.NewFirmaName = code;
  const std::string folder = FolderPart(ctx_.SourcePath);
  const std::string ext = ExtensionPart(ctx_.SourcePath);
  ctx_.TargetPath = folder;

  // The files of a database served by another computer cannot be reached from here.
  std::string sourceFile, newFile;
  try {
    sourceFile = NativeDatabasePath(ctx_.SourcePath, ComputerName());
    newFile = NativeDatabasePath(folder, ComputerName()) + code + ext;
  } catch (const std::runtime_error&) {
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  if (PathExists(newFile)) {
    frontEnd_.ClearNewCompanyCode();
    return Refuse(run_text::kErrorCaption,
                  run_text::TargetFileExists(folder, ctx_.Options.NewCompanyLabel()));
  }

  // Nothing of a killed run may travel into the copy.
  {
    Connection source;
    if (!Connect(source, ctx_.SourcePath, &RunFrontEnd::ClearSourceSelection)) return false;
    if (!FreeOfTraces(source.Transaction(), request_.sourceCode)) return false;
  }

  progress_.Report({.part = run_text::kCopying});
  ctx_.CloseConnections();
  try {
    CopyDatabaseFile(
        ctx_.SourcePath, sourceFile, newFile,
        [&](uint64_t done, uint64_t total) { progress_.ReportRow(MiB(done), MiB(total)); },
        ctx_.Warnings);
  } catch (const std::exception& e) {
    NoteIgnoredError(ctx_, run_text::kCopyFailedPart, e);
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, run_text::CopyFailed(sourceFile));
  }
  if (!PathExists(newFile)) {
    progress_.Report({.part = run_text::kCopyFailedPart});
    return Refuse(run_text::kErrorCaption, run_text::kCopyMissing);
  }
  progress_.Report({.part = run_text::kCopied});
  return Register(folder, code, ext);
}

bool TransferRun::Register(const std::string& folder, const std::string& code,
                           const std::string& ext) {
  db::Transaction tr(integration_.Attachment());
  const int64_t last =
      tr.QueryValue("SELECT GEN_ID(FIRMA_ID_GEN, 0) FROM RDB$GENERATORS").AsInt64();
  tr.Execute("SET GENERATOR FIRMA_ID_GEN TO " + std::to_string(last + 1));
  tr.Commit();
  ctx_.NewCompanyId = static_cast<int>(last + 1);
  result_.newCompanyId = ctx_.NewCompanyId;
  ctx_.TargetPath = folder + code + ext;
  try {
    db::Statement insert(tr,
                         "INSERT INTO FIRMA (ID, KOD, ADI, GIZLE, DEVIRTARIHI, PATH) VALUES "
                         "(:ID,:KOD,:ADI,:GIZLE,:DEVIRTARIHI,:PATH)");
    insert.Set("ID", ctx_.NewCompanyId)
        .Set("KOD", code)
        .Set("ADI", ctx_.SourceCompanyName)
        .Set("GIZLE", ctx_.SourceHidden)
        .Set("DEVIRTARIHI", ctx_.TransferDate)
        .Set("PATH", EncodeStoredPath(ctx_.TargetPath));
    insert.Execute();
    tr.Commit();
  } catch (const db::DbError& e) {
    NoteIgnoredError(ctx_, "FIRMA", e);
    if (tr.Active()) tr.Rollback();
    return Refuse(run_text::kErrorCaption, run_text::RegistrationFailed(ctx_.NewCompanyId));
  }
  integration_.Refresh();
  frontEnd_.CompanyListChanged();
  return true;
}

}  // namespace devir
