// The options every command that names the companies of a run takes alike: the closing company
// and its user, the new period's company and its user, the transfer date, the option tree's
// filter file and changes, and the company list.
#pragma once

#include <string>
#include <vector>

namespace devir::cli {

struct CompanyArgs {
  std::string source, sourceUser, target, targetUser, date, filter, integration;
  std::vector<std::string> assignments;  // --set, in their order
};

// Stores `value` under `name` when it is one of those options; false when it is not.
bool TakeCompanyOption(CompanyArgs& a, const std::string& name, const std::string& value);

}  // namespace devir::cli
