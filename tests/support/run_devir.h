// Runs the `devir` command line of this build as a user would, for tests of its commands.
#pragma once

#include <string>
#include <vector>

namespace devir::test {

struct CommandResult {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs devir with `args` and waits for it. The child reads no settings file (DEVIR_SETTINGS is
// /dev/null) and gets `env` ("NAME=value") on top of this process's environment. Throws when
// the binary is missing or cannot be started.
CommandResult RunDevir(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {});

}  // namespace devir::test
