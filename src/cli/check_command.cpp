// `devir check`: the pre-flight check of a transfer, with the options of the run it would do.
// The companies are signed in to as `devir transfer` does and only read.
//
// Exit status: 0 nothing found, 1 warnings, 2 findings that would lose data, 3 refused
// (arguments, sign-in) or an error.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/company_args.h"
#include "cli/company_sign_in.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "shell/turkish_upper.h"
#include "tieout/preflight.h"
#include "tieout/tie_out.h"

namespace devir::cli {

const char kCheckUsage[] =
    "usage: devir check --source CODE --source-user NAME\n"
    "         [--target CODE --target-user NAME | --new-code CODE] --date YYYY-MM-DD\n"
    "         [--filter FILE] [--set \"Top/Child=Value\"]... [--csv FILE] [--integration DB]\n"
    "Lists, without writing anything, what a run that did not finish left in either database,\n"
    "what the run would leave behind or get wrong, then the rows per family and an estimate of\n"
    "the run's time. A target makes it a cards run, a new code (or neither) a movement run.\n"
    "Passwords are read from DEVIR_SOURCE_PASSWORD and DEVIR_TARGET_PASSWORD, or asked on the\n"
    "terminal.\n"
    "Exit status: 0 nothing found, 1 warnings, 2 findings that would lose data (also what a run\n"
    "that did not finish left), 3 refused (also a database in use) or error.\n";

namespace {

// Arguments, option files, the company list and sign-in all fail with this status.
constexpr int kRefused = 3;

// Adds the new company code and the CSV output path to the shared company options.
struct CheckArgs : CompanyArgs {
  std::string newCode, csv;
};

// Each option is taken as a name-value pair, so a name left last without a value is reported as
// unexpected. The checks after the loop require the source, the source user and the date. They
// allow --target or --new-code but not both, and --target and --target-user only together:
// --target alone is refused.
CheckArgs Parse(const Args& args) {
  CheckArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (i + 1 >= args.size()) throw std::invalid_argument("unexpected argument '" + name + "'");
    const std::string& v = args[++i];
    if (TakeCompanyOption(a, name, v)) continue;
    if (name == "--new-code")
      a.newCode = v;
    else if (name == "--csv")
      a.csv = v;
    else
      throw std::invalid_argument("unexpected argument '" + name + "'");
  }
  if (a.source.empty() || a.sourceUser.empty() || a.date.empty())
    throw std::invalid_argument("--source, --source-user and --date are required");
  if (!a.target.empty() && !a.newCode.empty())
    throw std::invalid_argument("give either --target or --new-code");
  if (a.target.empty() != a.targetUser.empty())
    throw std::invalid_argument("a cards run needs --target and --target-user");
  return a;
}

}  // namespace

int CheckCommand(const Args& rawArgs) {
  CheckArgs args;
  CheckSettings settings;
  // Errors from parsing, from the date, from the filter file and from --set assignments are all
  // reported with the usage text and exit kRefused.
  try {
    args = Parse(rawArgs);
    settings.transferDate = db::Date::Parse(args.date);
    // A date whose day is not 1 is refused.
    if (settings.transferDate.day != 1)
      throw std::invalid_argument("--date must be the first day of a month");
    // The run kind is chosen before ActiveTree is taken, so the filter file and --set assignments
    // edit the tree of that run kind.
    settings.options.SetMovementRun(args.target.empty());
    OptionTree& tree = settings.options.ActiveTree();
    if (!args.filter.empty()) LoadFilterFile(tree, args.filter);
    for (const std::string& assignment : args.assignments) ApplyOptionAssignment(tree, assignment);
  } catch (const std::exception& e) {
    std::cerr << "devir check: " << e.what() << "\n" << kCheckUsage;
    return kRefused;
  }

  std::optional<IntegrationDatabase> list = OpenCompanyList(args.integration);
  if (!list) return kRefused;
  IntegrationDatabase& companies = *list;
  const auto source =
      SignInCompany(companies, args.source, args.sourceUser, "DEVIR_SOURCE_PASSWORD", "check");
  if (!source) return kRefused;
  // In a movement run the target code is the upper-cased new code and the target path stays empty.
  // A cards run replaces both with the signed-in target's path and code.
  std::string targetPath, targetCode = TurkishUpper(args.newCode);
  if (!args.target.empty()) {
    const auto target =
        SignInCompany(companies, args.target, args.targetUser, "DEVIR_TARGET_PASSWORD", "check");
    if (!target) return kRefused;
    targetPath = target->path;
    targetCode = target->code;
  }
  // The company list is closed before the databases are read, since only the paths and codes are
  // needed from here on.
  companies.Attachment().Close();

  CheckReport report = CheckDatabases(source->path, targetPath, settings);
  report.subject = {source->code, targetCode, settings.transferDate};
  std::cout << CheckText(report) << std::flush;
  // The CSV is written only when --csv was given; the text report is always printed first.
  if (!args.csv.empty()) WriteTieOutFile(args.csv, CheckCsv(report));
  // The exit status comes from the report's findings.
  return report.Status();
}

}  // namespace devir::cli
