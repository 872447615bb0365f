#include "cli/company_sign_in.h"

#include <cstdlib>
#include <iostream>

#include "cli/program_location.h"
#include "cli/terminal.h"
#include "shell/company_selection.h"
#include "shell/turkish_upper.h"

namespace devir::cli {
namespace {

class TerminalDialogs : public SelectionDialogs {
 public:
  std::optional<Credentials> AskCredentials() override { return std::nullopt; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    std::cerr << caption << ": " << text << "\n";
  }
};

}  // namespace

IntegrationDatabase ConnectIntegration(const std::string& integration) {
  return IntegrationDatabase::Connect(
      integration.empty() ? IntegrationDatabaseNameFor(ProgramPath(), SystemHostEnvironment())
                          : integration);
}

std::optional<SignedInCompany> SignInCompany(const IntegrationDatabase& companies,
                                             const std::string& code, const std::string& user,
                                             const char* passwordVariable, const char* command) {
  const FoundCompany found = FindCompanyPath(companies.Listed(), companies.All(), code);
  if (found.path.empty()) {
    std::cerr << "devir " << command << ": no company with code '" << code << "'\n";
    return std::nullopt;
  }
  const std::optional<std::string> password = CompanyPassword(passwordVariable, code);
  if (!password) {
    std::cerr << "devir " << command << ": no password for " << code << ": set " << passwordVariable
              << " or run on a terminal\n";
    return std::nullopt;
  }
  const HostEnvironment host = SystemHostEnvironment();
  TerminalDialogs dialogs;
  const SignInResult r = SignIn(TurkishUpper(user), *password, found.path, dialogs, host);
  if (!r.ok) {
    std::cerr << kErrorCaption << ": " << kWrongCredentialsMessage << " (" << code << ")\n";
    return std::nullopt;
  }
  if (!r.authorized) {
    std::cerr << kErrorCaption << ": " << kNoTransferRightMessage << " (" << code << ")\n";
    return std::nullopt;
  }
  return SignedInCompany{code, found.path, found.row ? found.row->adi : std::string(),
                         found.row ? found.row->devirTarihi : std::nullopt};
}

}  // namespace devir::cli
