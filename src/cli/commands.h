// The subcommands of the `devir` command line. Each takes its arguments (after the command
// name) and returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace devir::cli {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* summary;  // one line: arguments and what it does
  const char* usage;    // the whole usage, printed by "devir COMMAND --help"
  int (*run)(const Args& args);
};

// Each command's whole usage, also printed with its usage errors.
extern const char kCreateCompanyUsage[];
extern const char kCreateIntegrationUsage[];
extern const char kMakeTemplatesUsage[];
extern const char kCompaniesUsage[];
extern const char kOptionsUsage[];
extern const char kDemoUsage[];
extern const char kTransferUsage[];
extern const char kRecoverUsage[];
extern const char kBenchUsage[];
extern const char kTieOutUsage[];
extern const char kCheckUsage[];

int CreateCompany(const Args& args);
int CreateIntegration(const Args& args);
int MakeTemplates(const Args& args);
int ListCompanies(const Args& args);
int ShowOptions(const Args& args);
int Demo(const Args& args);
int RunTransfer(const Args& args);
int RecoverCompany(const Args& args);
int Benchmark(const Args& args);
int TieOutCommand(const Args& args);
int CheckCommand(const Args& args);

}  // namespace devir::cli
