/*
 * Starts devir through DevirProcess, waits for its exit status, then collects its standard output
 * and error into a CommandResult.
 */
#include "support/run_devir.h"

#include "support/devir_process.h"

namespace devir::test {

CommandResult RunDevir(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  DevirProcess process(args, env);
  CommandResult result;
  result.status = process.Wait();
  result.out = process.Out();
  result.err = process.Err();
  return result;
}

}  // namespace devir::test
