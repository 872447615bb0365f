/*
 * Routes one option and its value into CompanyArgs: a named option overwrites its field, so a
 * repeated one keeps its last value, while each --set is appended.
 */
#include "cli/company_args.h"

namespace devir::cli {

bool TakeCompanyOption(CompanyArgs& a, const std::string& name, const std::string& value) {
  std::string* field = name == "--source"        ? &a.source
                       : name == "--source-user" ? &a.sourceUser
                       : name == "--target"      ? &a.target
                       : name == "--target-user" ? &a.targetUser
                       : name == "--date"        ? &a.date
                       : name == "--filter"      ? &a.filter
                       : name == "--integration" ? &a.integration
                                                 : nullptr;
  if (field) {
    *field = value;
    return true;
  }
  // Any other name is left to the caller, which can then report it as unexpected.
  if (name != "--set") return false;
  a.assignments.push_back(value);
  return true;
}

}  // namespace devir::cli
