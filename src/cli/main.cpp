// devir: the period transfer on the command line.
#include <cstring>
#include <exception>
#include <iostream>

#include "cli/commands.h"
#include "cli/stop_signals.h"
#include "db/error.h"

namespace devir::cli {
namespace {

// main looks the first argument up in this table by exact name, and Usage lists the commands in
// this same order.
const Command kCommands[] = {
    {"create-company", "FILE             create an empty company database", kCreateCompanyUsage,
     CreateCompany},
    {"create-integration", "FILE         create an empty integration database",
     kCreateIntegrationUsage, CreateIntegration},
    {"make-templates", "DIR              template databases for the tests", kMakeTemplatesUsage,
     MakeTemplates},
    {"companies", "[--integration DB] [--all]  the company list with decoded paths",
     kCompaniesUsage, ListCompanies},
    {"options", "[--movements] [--filter F] [--set \"Top/Child=Value\"]... [--save F]  option tree",
     kOptionsUsage, ShowOptions},
    {"demo", "DIR [--scale N] [--seed S]   create the demo companies", kDemoUsage, Demo},
    {"transfer",
     "--source CODE --source-user NAME (--target CODE --target-user NAME | --new-code CODE "
     "--date YYYY-MM-DD) [...]  run a transfer",
     kTransferUsage, RunTransfer},
    {"recover", "CODE --user NAME [--integration DB]  put right what a killed run left",
     kRecoverUsage, RecoverCompany},
    {"bench", "[--scales 1,10,100] [--dir DIR] [--seed S] [--keep]  time runs against Firebird",
     kBenchUsage, Benchmark},
    {"tieout",
     "--source CODE --source-user NAME --target CODE --target-user NAME [...]  tie-out report",
     kTieOutUsage, TieOutCommand},
    {"check",
     "--source CODE --source-user NAME [--target CODE ... | --new-code CODE] --date D  pre-flight",
     kCheckUsage, CheckCommand},
};

// Each summary starts with its own arguments and spacing, so each line needs only two blanks, the
// name and the summary.
void Usage(std::ostream& out) {
  out << "usage: devir COMMAND [ARGS]\n       devir --version\n       devir COMMAND --help\n\n"
         "commands:\n";
  for (const auto& c : kCommands) out << "  " << c.name << " " << c.summary << "\n";
}

// Any --help or -h among a command's arguments wins, even when it comes after other arguments or
// stands where an option's value would be.
bool AsksForHelp(const Args& args) {
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace
}  // namespace devir::cli

int main(int argc, char** argv) {
  using namespace devir::cli;
  // Before any thread exists, so that every thread of the process leaves these signals to ours.
  InstallStopSignals();
  // Status 2 marks a usage error here and in the commands' own argument checks: no command, an
  // unknown command or bad arguments.
  if (argc < 2) {
    Usage(std::cerr);
    return 2;
  }
  // These are checked before the command table, so --version and --help are recognised only as the
  // first argument.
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
    // The command gets only the arguments that follow its name.
    const Args args(argv + 2, argv + argc);
    if (AsksForHelp(args)) {
      std::cout << c.usage;
      return 0;
    }
    // A database error that escapes a command is printed on one line with its database, when
    // known, and both codes. It, like any other exception, ends the process with status 3.
    try {
      return c.run(args);
    } catch (const devir::db::DbError& e) {
      std::cerr << "devir: " << (e.Database().empty() ? "" : e.Database() + ": ")
                << devir::db::OneLine(e.what()) << " (code " << e.Code() << ", SQL code "
                << e.SqlCode() << ")\n";
      return 3;
    } catch (const std::exception& e) {
      std::cerr << "devir: " << e.what() << "\n";
      return 3;
    }
  }
  // No command matched, so the list goes to standard error with status 2.
  std::cerr << "devir: unknown command '" << name << "'\n";
  Usage(std::cerr);
  return 2;
}
