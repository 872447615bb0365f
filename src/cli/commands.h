// The subcommands of the `devir` command line. Each takes its arguments (after the command
// name) and returns the process exit status.
#pragma once

#include <string>
#include <vector>

namespace devir::cli {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;  // one line: arguments and what it does
  int (*run)(const Args& args);
};

int CreateCompany(const Args& args);
int CreateIntegration(const Args& args);
int MakeTemplates(const Args& args);
int ListCompanies(const Args& args);
int ShowOptions(const Args& args);
int Demo(const Args& args);
int RunTransfer(const Args& args);
int RecoverCompany(const Args& args);
int Benchmark(const Args& args);

}  // namespace devir::cli
