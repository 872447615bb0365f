// `devir recover CODE`: after a run was killed before its clean-up, puts the company's database
// right: the LINKTABLE and the run's helper procedures dropped, the triggers the run switched off
// active again, a copy's backup mode ended, the pages of a killed table creation cleared and forced
// writes on; a company a movement run registered just before it was killed gets its file (the
// run's copy) put in place. The user signs in with the transfer right, as for a run, and nobody
// else may be using the database.
//
// Exit status: 0 done, 2 a usage error, 3 a database error or a step the database refused (each
// named with what to do; the other steps are still done), 4 refused (unknown company, sign-in,
// in use).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/company_sign_in.h"
#include "cli/program_location.h"
#include "cli/terminal.h"
#include "db/database.h"
#include "engine/exclusive_use.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "shell/company_selection.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"

namespace devir::cli {

const char kRecoverUsage[] =
    "usage: devir recover CODE --user NAME [--password-env VARIABLE] [--integration DB]\n"
    "The password is read from the environment variable named by --password-env (default\n"
    "DEVIR_PASSWORD), or asked on the terminal. A refused transfer prints the whole command.\n"
    "Exit status: 0 done, 2 usage error, 3 database error or a step that could not be done\n"
    "(named, with what to do), 4 refused.\n";
namespace {

constexpr int kDone = 0;
constexpr int kUsageError = 2;
constexpr int kNotDone = 3;
constexpr int kRefused = 4;

class PrintingDialogs : public SelectionDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override { return std::nullopt; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    std::cerr << caption << ": " << text << std::endl;
  }
};

// Nobody else may use the database: another process holding its file, or other attachments.
bool FreeForRecovery(const std::string& code, const std::string& path) {
  bool inUse = HeldByAnotherProcess(path);
  if (!inUse) {
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    inUse = UsedByOthers(att);
    att.Close();
  }
  if (inUse)
    std::cerr << run_text::kErrorCaption << ": " << run_text::InUse(code, path) << std::endl;
  return !inUse;
}

// What the recovery did, and what it could not do with what to do about it, naming the database.
int PrintRecovery(const RecoveryReport& report, const std::string& code, const std::string& path) {
  if (report.linkTableDropped) std::cout << "  LINKTABLE kaldırıldı\n";
  for (const std::string& name : report.proceduresDropped)
    std::cout << "  yardımcı prosedür kaldırıldı: " << name << "\n";
  for (const std::string& name : report.triggersReactivated)
    std::cout << "  tetikleyici yeniden etkin: " << name << "\n";
  if (report.backupModeEnded) std::cout << "  yedekleme kilidi kaldırıldı\n";
  if (report.leftTablePagesCleared)
    std::cout << "  yarıda kalan tablo oluşturmasının sayfaları temizlendi\n";
  if (report.failures.empty()) {
    if (!report.linkTableDropped && report.proceduresDropped.empty() &&
        report.triggersReactivated.empty() && !report.backupModeEnded &&
        !report.leftTablePagesCleared)
      std::cout << "  yarıda kalmış bir devirden kalan bir şey bulunmadı\n";
    std::cout << "  zorunlu yazma (forced writes) açık" << std::endl;
    return kDone;
  }
  std::cout << std::flush;
  const std::string database = code + " (" + path + ")";
  for (const std::string& failure : report.failures)
    std::cerr << run_text::kErrorCaption << ": " << database << ": " << failure << "\n";
  std::cerr << "devir recover: " << database << ": " << report.failures.size()
            << " adım yapılamadı; yukarıdakileri giderip komutu yeniden çalıştırın." << std::endl;
  return kNotDone;
}

}  // namespace

int RecoverCompany(const Args& args) {
  std::string code, user, integrationName, passwordVariable = "DEVIR_PASSWORD";
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i] == "--integration" && i + 1 < args.size()) {
      integrationName = args[++i];
    } else if (args[i] == "--password-env" && i + 1 < args.size()) {
      passwordVariable = args[++i];
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    } else {
      std::cerr << "devir recover: unexpected argument '" << args[i] << "'\n" << kRecoverUsage;
      return kUsageError;
    }
  }
  if (code.empty() || user.empty()) {
    std::cerr << kRecoverUsage;
    return kUsageError;
  }

  const HostEnvironment host = SystemHostEnvironment();
  std::optional<IntegrationDatabase> list = OpenCompanyList(integrationName);
  if (!list) return kRefused;
  IntegrationDatabase& integration = *list;
  const std::string path = FindCompanyPath(integration.Listed(), integration.All(), code).path;
  if (path.empty()) {
    std::cerr << "devir recover: no company with code '" << code << "'\n";
    return kRefused;
  }
  // A company whose run was killed before its copy took the company's name: the sign-in goes to
  // the copy, which is put in place afterwards.
  const std::string file = FileAwaitingItsCopy(path);
  const bool copyToPlace = !file.empty();
  const std::string signInPath = copyToPlace ? PartialCopyName(path) : path;

  if (!FreeForRecovery(code, signInPath)) return kRefused;

  const std::optional<std::string> password = CompanyPassword(passwordVariable, code);
  if (!password) {
    std::cerr << "devir recover: no password: set " << passwordVariable
              << " or run on a terminal\n";
    return kRefused;
  }
  PrintingDialogs dialogs;
  const SignInResult signIn = SignIn(user, *password, signInPath, dialogs, host);
  if (signIn.inUse) return kRefused;  // said so
  if (!signIn.ok) {
    dialogs.ShowMessageBox(kErrorCaption, kWrongCredentialsMessage);
    return kRefused;
  }
  if (!signIn.authorized) {
    dialogs.ShowMessageBox(kErrorCaption, kNoTransferRightMessage);
    return kRefused;
  }
  std::cout << code << ": " << path << "\n";
  if (copyToPlace && PutCopyInPlace(file))
    std::cout << "  yarıda kalan devrin kopyası yerine kondu: " << file << "\n";
  try {
    return PrintRecovery(RecoverCompanyDatabase(path), code, path);
  } catch (const db::DbError& e) {
    std::cout << std::flush;
    std::cerr << run_text::kErrorCaption << ": " << code << " (" << path
              << ") veri tabanına bağlanılamadı: " << db::OneLine(e.what())
              << "\nVeri tabanının yerinde ve sunucunun çalışır olduğunu denetleyip komutu "
                 "yeniden çalıştırın."
              << std::endl;
    return kNotDone;
  }
}

}  // namespace devir::cli
