// `devir tieout`: the tie-out report of a finished transfer. Both companies are signed in to as
// `devir transfer` does and only read; the report goes to the terminal and, on request, to CSV,
// JSON or text files.
//
// Exit status: 0 nothing differs, 1 something differs, 2 refused (arguments, sign-in), 3 error.
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/company_args.h"
#include "cli/company_sign_in.h"
#include "cli/tie_out_after_run.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "shell/company_selection.h"
#include "tieout/tie_out.h"

namespace devir::cli {

// Printed below the message after any argument, date, filter or --set error, which ends with
// status 2.
const char kTieOutUsage[] =
    "usage: devir tieout --source CODE --source-user NAME --target CODE --target-user NAME\n"
    "         [--date YYYY-MM-DD] [--movements] [--filter FILE] [--set \"Top/Child=Value\"]...\n"
    "         [--csv FILE] [--json FILE] [--text FILE] [--integration DB]\n"
    "Sets each sub-ledger's closing position in the source (summed from its movement lines)\n"
    "against the target's opening entries and lists every difference and every position left\n"
    "out by rule; first what a run that did not finish left in either database, last the\n"
    "target's monthly totals against its own movement lines. --date defaults to the target's\n"
    "period start; --movements, --filter and --set give the options of the run (as `devir\n"
    "transfer` takes them). Passwords are read from DEVIR_SOURCE_PASSWORD and\n"
    "DEVIR_TARGET_PASSWORD, or asked on the terminal.\n"
    "Exit status: 0 nothing differs, 1 differences or an unfinished run, 2 refused (also a\n"
    "database in use), 3 error.\n";

namespace {

// An empty file name means that output is not wanted.
struct TieOutArgs : CompanyArgs {
  bool movements = false;
  std::string csv, json, text;
};

// --movements is the only option without a value; every other name takes the next argument, and
// company options are tried first. A name given last, with nothing after it, is reported as an
// unexpected argument.
TieOutArgs Parse(const Args& args) {
  TieOutArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--movements") {
      a.movements = true;
      continue;
    }
    if (i + 1 >= args.size()) throw std::invalid_argument("unexpected argument '" + name + "'");
    const std::string& v = args[++i];
    if (TakeCompanyOption(a, name, v)) continue;
    if (name == "--csv")
      a.csv = v;
    else if (name == "--json")
      a.json = v;
    else if (name == "--text")
      a.text = v;
    else
      throw std::invalid_argument("unexpected argument '" + name + "'");
  }
  // --date, --filter, --set and --integration may be left out; the four company fields may not.
  if (a.source.empty() || a.sourceUser.empty() || a.target.empty() || a.targetUser.empty())
    throw std::invalid_argument("--source, --source-user, --target and --target-user are required");
  return a;
}

}  // namespace

// Parses everything before touching a database, so a usage error returns 2 at once. It then signs
// in to both companies, fills in the date, ties out and writes the report, ending with 0 or 1
// according to the report's Clean.
int TieOutCommand(const Args& rawArgs) {
  TieOutArgs args;
  TieOutSettings settings;
  try {
    args = Parse(rawArgs);
    if (!args.date.empty()) {
      settings.transferDate = db::Date::Parse(args.date);
      // Only the first day of a month is taken: 2024-03-15 is refused and 2024-03-01 passes.
      if (settings.transferDate.day != 1)
        throw std::invalid_argument("--date must be the first day of a month");
    }
    settings.options.SetMovementRun(args.movements);
    OptionTree& tree = settings.options.ActiveTree();
    // The filter file is loaded before the --set assignments, which then apply in command-line
    // order.
    if (!args.filter.empty()) LoadFilterFile(tree, args.filter);
    for (const std::string& assignment : args.assignments) ApplyOptionAssignment(tree, assignment);
  } catch (const std::exception& e) {
    std::cerr << "devir tieout: " << e.what() << "\n" << kTieOutUsage;
    return 2;
  }

  // Failing to open the company list or to sign in to either company ends with status 2.
  std::optional<IntegrationDatabase> list = OpenCompanyList(args.integration);
  if (!list) return 2;
  IntegrationDatabase& companies = *list;
  const auto source =
      SignInCompany(companies, args.source, args.sourceUser, "DEVIR_SOURCE_PASSWORD", "tieout");
  if (!source) return 2;
  const auto target =
      SignInCompany(companies, args.target, args.targetUser, "DEVIR_TARGET_PASSWORD", "tieout");
  if (!target) return 2;
  // The tie-out reaches the companies through their paths alone, so the list's attachment is
  // closed once both sign-ins are done.
  companies.Attachment().Close();
  if (args.date.empty()) {
    // Without --date the target's period start is used; a target without one needs --date.
    if (!target->periodStart) {
      std::cerr << "devir tieout: the target company has no period start: give --date\n";
      return 2;
    }
    settings.transferDate = *target->periodStart;
  }

  TieOutReport report = TieOutDatabases(source->path, target->path, settings);
  report.subject = {source->code, target->code, settings.transferDate};
  // The terminal always gets the text, and each file option writes its own form of the same
  // report.
  std::cout << TieOutText(report) << std::flush;
  if (!args.csv.empty()) WriteTieOutFile(args.csv, TieOutCsv(report));
  if (!args.json.empty()) WriteTieOutFile(args.json, TieOutJson(report));
  if (!args.text.empty()) WriteTieOutFile(args.text, TieOutText(report));
  return report.Clean() ? 0 : 1;
}

}  // namespace devir::cli

namespace devir::cli {

// For a cards run the target is the request's target path. For a movement run (a new company code
// is set), the new company is looked up by code in the integration database, and a missing one
// throws runtime_error. The run's date and options become the tie-out's settings.
bool TieOutAfterRun(const TransferRequest& request, const std::string& integrationName,
                    const std::string& file) {
  std::string target = request.targetPath;
  if (!request.newCompanyCode.empty()) {
    IntegrationDatabase companies = IntegrationDatabase::Connect(integrationName);
    target = FindCompanyPath(companies.Listed(), companies.All(), request.newCompanyCode).path;
    companies.Attachment().Close();
    if (target.empty())
      throw std::runtime_error("tie-out: no company with code '" + request.newCompanyCode + "'");
  }
  TieOutSettings settings;
  settings.transferDate = request.transferDate;
  settings.options = request.options;
  const TieOutReport report = TieOutDatabases(request.sourcePath, target, settings);
  WriteTieOutFile(file, TieOutText(report));
  // Counts both lists, so 3 position differences and 1 totals difference print as 4; leftovers of
  // an unfinished run are named in place of any count.
  const size_t differences = report.differences.size() + report.totalsDifferences.size();
  std::cout << "Devir Mutabakatı: "
            << (!report.leftovers.empty() ? std::string("yarıda kalmış devir")
                : report.Clean()          ? std::string("fark yok")
                                          : std::to_string(differences) + " fark")
            << " (" << file << ")" << std::endl;
  // The transfer command turns false into status 1.
  return report.Clean();
}

}  // namespace devir::cli
