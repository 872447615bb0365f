// Signing in to a company for the commands that only read it (`devir tieout`, `devir check`):
// found in the company list, the user's password from an environment variable or the terminal,
// checked with the transfer right as the window's selectors check it.
#pragma once

#include <optional>
#include <string>

#include "shell/integration_database.h"
#include "shell/server_path.h"

namespace devir::cli {

struct SignedInCompany {
  std::string code;
  std::string path;  // as FIRMA.PATH gives it (decoded), opened as a run opens it
  std::string name;
  std::optional<db::Date> periodStart;  // FIRMA.DEVIRTARIHI
};

// The integration database named by `--integration` (empty: the one next to the program):
// nullopt when another process holds its file, which is said (in Turkish, naming it) on standard
// error. Other errors propagate.
std::optional<IntegrationDatabase> OpenCompanyList(const std::string& integration);

// Signs `user` in to the company `code`; prints why not (prefixed by `command`, or the company
// being in use) and returns nullopt when it cannot.
std::optional<SignedInCompany> SignInCompany(const IntegrationDatabase& companies,
                                             const std::string& code, const std::string& user,
                                             const char* passwordVariable, const char* command);

}  // namespace devir::cli
