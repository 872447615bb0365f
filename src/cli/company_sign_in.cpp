/*
 * Opens the company list and signs a user in to one company, printing each refusal on standard
 * error and returning nullopt instead of throwing. OpenCompanyList comes first, and the database
 * it gives is passed to SignInCompany. SignInCompany finds the company's path, gets the password
 * from the environment or the terminal, and signs in through dialogs that only print.
 */
#include "cli/company_sign_in.h"

#include <cstdlib>
#include <iostream>

#include "cli/program_location.h"
#include "cli/terminal.h"
#include "shell/company_selection.h"

namespace devir::cli {
namespace {

// AskCredentials always answers nullopt, so no second prompt is given, and every message box
// becomes one line on standard error.
class TerminalDialogs : public SelectionDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override { return std::nullopt; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    std::cerr << caption << ": " << text << "\n";
  }
};

}  // namespace

std::optional<IntegrationDatabase> OpenCompanyList(const std::string& integration) {
  const std::string name = integration.empty()
                               ? IntegrationDatabaseNameFor(ProgramPath(), SystemHostEnvironment())
                               : integration;
  try {
    return IntegrationDatabase::Connect(name);
  } catch (const db::DbError& e) {
    // Only a file held by another process turns into nullopt below; every other database error is
    // rethrown to the caller.
    if (!db::FileHeldByAnotherProcess(e)) throw;
  }
  std::cerr << kErrorCaption << ": " << DatabaseInUseMessage(kCompanyListDatabase, name) << "\n";
  return std::nullopt;
}

std::optional<SignedInCompany> SignInCompany(const IntegrationDatabase& companies,
                                             const std::string& code, const std::string& user,
                                             const char* passwordVariable, const char* command) {
  // Both the listed and the full list are passed in; an empty path is taken as no company with
  // that code.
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
  const SignInResult r = SignIn(user, *password, found.path, dialogs, host);
  if (r.inUse) return std::nullopt;  // said so
  if (!r.ok) {
    std::cerr << kErrorCaption << ": " << kWrongCredentialsMessage << " (" << code << ")\n";
    return std::nullopt;
  }
  if (!r.authorized) {
    std::cerr << kErrorCaption << ": " << kNoTransferRightMessage << " (" << code << ")\n";
    return std::nullopt;
  }
  // A path can be found without a row, and then the name is empty and periodStart is nullopt.
  return SignedInCompany{code, found.path, found.row ? found.row->adi : std::string(),
                         found.row ? found.row->devirTarihi : std::nullopt};
}

}  // namespace devir::cli
