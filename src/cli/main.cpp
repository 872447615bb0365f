// devir: the period transfer on the command line.
#include <cstring>
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "db/error.h"

namespace devir::cli {
namespace {

const Command kCommands[] = {
    {"create-company", "FILE             create an empty company database", CreateCompany},
    {"create-integration", "FILE         create an empty integration database", CreateIntegration},
    {"make-templates", "DIR              template databases for the tests", MakeTemplates},
    {"companies", "[--integration DB] [--all]  the company list with decoded paths", ListCompanies},
    {"options", "[--movements] [--filter F] [--set \"Top/Child=Value\"]... [--save F]  option tree",
     ShowOptions},
    {"demo", "DIR [--scale N] [--seed S]   create the demo companies", Demo},
    {"transfer",
     "--source CODE --source-user NAME (--target CODE --target-user NAME | --new-code CODE "
     "--date YYYY-MM-DD) [--help for the rest]  run a transfer",
     RunTransfer},
    {"recover", "CODE --user NAME [--integration DB]  put right what a killed run left",
     RecoverCompany},
    {"bench", "[--scales 1,10,100] [--dir DIR] [--seed S] [--keep]  time runs against Firebird",
     Benchmark},
};

void Usage(std::ostream& out) {
  out << "usage: devir COMMAND [ARGS]\n       devir --version\n\ncommands:\n";
  for (const auto& c : kCommands) out << "  " << c.name << " " << c.usage << "\n";
}

}  // namespace
}  // namespace devir::cli

int main(int argc, char** argv) {
  using namespace devir::cli;
  if (argc < 2) {
    Usage(std::cerr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--version" || name == "version") {
    std::cout << "devir " << DEVIR_VERSION << "\n";
    return 0;
  }
  if (name == "--help" || name == "-h" || name == "help") {
    Usage(std::cout);
    return 0;
  }
  for (const auto& c : kCommands) {
    if (name != c.name) continue;
    try {
      return c.run(Args(argv + 2, argv + argc));
    } catch (const devir::db::DbError& e) {
      std::cerr << "devir: " << e.what() << " (code " << e.Code() << ", SQL code " << e.SqlCode()
                << ")\n";
      return 3;
    } catch (const std::exception& e) {
      std::cerr << "devir: " << e.what() << "\n";
      return 3;
    }
  }
  std::cerr << "devir: unknown command '" << name << "'\n";
  Usage(std::cerr);
  return 2;
}
