// `devir companies`: the company list of the integration database, with each company's
// database path decoded the way the sign-in uses it.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/text_columns.h"
#include "db/error.h"
#include "shell/integration_database.h"
#include "shell/server_path.h"

namespace devir::cli {

const char kCompaniesUsage[] = "usage: devir companies [--integration DB] [--all]\n";
namespace {

// The path the program runs from, which names the server the integration database lies on.
std::string ProgramPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// A path that does not decode shows why, so that one bad row does not hide the others.
std::string PathColumn(const Company& company) {
  try {
    return company.Path();
  } catch (const std::exception& e) {
    return std::string("<") + e.what() + ">";
  }
}

}  // namespace

int ListCompanies(const Args& args) {
  std::string integration;
  bool all = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--all") {
      all = true;
    } else if (args[i] == "--integration" && i + 1 < args.size()) {
      integration = args[++i];
    } else {
      std::cerr << "devir companies: unexpected argument '" << args[i] << "'\n" << kCompaniesUsage;
      return 2;
    }
  }
  if (integration.empty())
    integration = IntegrationDatabaseNameFor(ProgramPath(), SystemHostEnvironment());

  IntegrationDatabase database = [&] {
    try {
      return IntegrationDatabase::Connect(integration);
    } catch (const db::DbError& e) {
      throw db::DbError(e.Code(), e.SqlCode(),
                        "integration database " + integration + ": " + e.what());
    }
  }();

  std::vector<std::vector<std::string>> lines{{"KOD", "ADI", "GIZLE", "PATH"}};
  for (const Company& c : (all ? database.All() : database.Listed()).Rows())
    lines.push_back({c.kod, c.adi, c.gizle == 0 ? "Hayır" : "Evet", PathColumn(c)});
  std::cout << FormatColumns(lines);
  return 0;
}

}  // namespace devir::cli
