// `devir recover CODE`: after a run was killed before its clean-up, puts the company's database
// right: the LINKTABLE and the run's helper procedures dropped, the triggers the run switched off
// active again, a copy's backup mode ended and forced writes on. The user signs in with the
// transfer right, as for a run, and nobody else may be using the database.
//
// Exit status: 0 done, 2 refused (unknown company, sign-in, in use), 3 a database error.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/program_location.h"
#include "cli/terminal.h"
#include "db/database.h"
#include "engine/exclusive_use.h"
#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "shell/company_selection.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/turkish_upper.h"

namespace devir::cli {

const char kRecoverUsage[] =
    "usage: devir recover CODE --user NAME [--integration DB]\n"
    "The password is read from DEVIR_PASSWORD, or asked on the terminal.\n";
namespace {

class PrintingDialogs : public SelectionDialogs {
 public:
  std::optional<Credentials> AskCredentials() override { return std::nullopt; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    std::cout << caption << ": " << text << std::endl;
  }
};

// Nobody else may use the database: another process holding its file, or other attachments.
bool FreeForRecovery(const std::string& path) {
  bool inUse = HeldByAnotherProcess(path);
  if (!inUse) {
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    inUse = UsedByOthers(att);
    att.Close();
  }
  if (inUse) std::cout << run_text::kErrorCaption << ": " << run_text::kInUse << std::endl;
  return !inUse;
}

}  // namespace

int RecoverCompany(const Args& args) {
  std::string code, user, integrationName;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      user = args[++i];
    } else if (args[i] == "--integration" && i + 1 < args.size()) {
      integrationName = args[++i];
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    } else {
      std::cerr << "devir recover: unexpected argument '" << args[i] << "'\n" << kRecoverUsage;
      return 2;
    }
  }
  if (code.empty() || user.empty()) {
    std::cerr << kRecoverUsage;
    return 2;
  }

  const HostEnvironment host = SystemHostEnvironment();
  if (integrationName.empty()) integrationName = IntegrationDatabaseNameFor(ProgramPath(), host);
  IntegrationDatabase integration = IntegrationDatabase::Connect(integrationName);
  const std::string path = FindCompanyPath(integration.Listed(), integration.All(), code).path;
  if (path.empty()) {
    std::cerr << "devir recover: no company with code '" << code << "'\n";
    return 2;
  }

  if (!FreeForRecovery(path)) return 2;

  std::optional<std::string> password;
  if (const char* value = std::getenv("DEVIR_PASSWORD"))
    password = value;
  else
    password = ReadSecret("Kullanıcı Şifresi (" + code + "): ");
  if (!password) {
    std::cerr << "devir recover: no password: set DEVIR_PASSWORD or run on a terminal\n";
    return 2;
  }
  PrintingDialogs dialogs;
  // Typed characters reach the check upper-cased, as in the window.
  const SignInResult signIn =
      SignIn(TurkishUpper(user), TurkishUpper(*password), path, dialogs, host);
  if (!signIn.ok) {
    dialogs.ShowMessageBox(kErrorCaption, kWrongCredentialsMessage);
    return 2;
  }
  if (!signIn.authorized) {
    dialogs.ShowMessageBox(kErrorCaption, kNoTransferRightMessage);
    return 2;
  }
  const RecoveryReport report = RecoverCompanyDatabase(path);
  std::cout << code << ": " << path << "\n";
  if (report.linkTableDropped) std::cout << "  LINKTABLE kaldırıldı\n";
  for (const std::string& name : report.proceduresDropped)
    std::cout << "  yardımcı prosedür kaldırıldı: " << name << "\n";
  for (const std::string& name : report.triggersReactivated)
    std::cout << "  tetikleyici yeniden etkin: " << name << "\n";
  if (report.backupModeEnded) std::cout << "  yedekleme kilidi kaldırıldı\n";
  std::cout << "  zorunlu yazma (forced writes) açık" << std::endl;
  return 0;
}

}  // namespace devir::cli
