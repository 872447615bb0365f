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

int createCompany(const Args& args);
int createIntegration(const Args& args);
int makeTemplates(const Args& args);
int listCompanies(const Args& args);
int showOptions(const Args& args);
int demo(const Args& args);
int runTransfer(const Args& args);
int recoverCompany(const Args& args);
int benchmark(const Args& args);

}  // namespace devir::cli
