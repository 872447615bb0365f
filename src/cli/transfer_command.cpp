// `devir transfer`: the transfer run of the window, headless. The source company (and for a cards
// run the target) is signed in to as the window does, the options come from a filter file,
// --set changes and the three check boxes, the warning text is accepted by --yes or on the
// terminal, and the run's messages, report and mismatched balances are printed.
//
// Exit status: 0 completed with an empty report, 1 completed with report lines or with a tie-out
// (--tieout) that found differences, 2 a usage error (arguments, the filter file, --set, an output
// file that cannot be written), 3 ended by an error (after the clean-up), 4 refused by a check,
// the sign-in, the warning or a database in use, 5 stopped by Ctrl-C, SIGTERM or SIGHUP (after
// the clean-up), 6 completed but an output file (--report, --mismatch-text, --mismatch-csv,
// --tieout) could not be written at the end (named). Refusals and errors go to standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/company_args.h"
#include "cli/company_sign_in.h"
#include "cli/program_location.h"
#include "cli/stop_signals.h"
#include "cli/terminal.h"
#include "cli/terminal_progress.h"
#include "cli/tie_out_after_run.h"
#include "db/error.h"
#include "engine/exclusive_use.h"
#include "engine/mismatch_list.h"
#include "engine/run_messages.h"
#include "engine/test_pause.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "options/transfer_options.h"
#include "run/run_phases.h"
#include "run/run_summary.h"
#include "run/transfer_run.h"
#include "shell/company_selection.h"
#include "shell/integration_database.h"
#include "shell/output_file.h"

namespace devir::cli {

const char kTransferUsage[] =
    "usage: devir transfer --source CODE --source-user NAME\n"
    "         (--target CODE --target-user NAME | --new-code CODE --date YYYY-MM-DD\n"
    "          [--new-name NAME])\n"
    "         [--filter FILE] [--set \"Top row/Child row=Value\"]...\n"
    "         [--cards=no] [--balances=no] [--user-settings=no] [--integration DB] [--yes]\n"
    "         [--report FILE] [--mismatch-text FILE] [--mismatch-csv FILE]\n"
    "         [--maintenance=ask|yes|no] [--tieout FILE] [--force-date]\n"
    "Passwords are read from DEVIR_SOURCE_PASSWORD and DEVIR_TARGET_PASSWORD, or asked on the\n"
    "terminal. The filter file is loaded first, then the check boxes act, then each --set; a run\n"
    "does not start while a row holds a value its editor does not offer. A movement run's date\n"
    "more than a year from the day after the source's period needs --force-date. The new\n"
    "company is named --new-name, else the source's name with the new period's year.\n"
    "Exit status: 0 completed, 1 completed with report lines, 2 usage error, 3 ended by an\n"
    "error, 4 refused, 5 stopped by Ctrl-C (a second Ctrl-C ends at once), 6 completed but an\n"
    "output file could not be written at the end; with --tieout a completed run whose tie-out\n"
    "finds differences ends with 1.\n";
namespace {

constexpr int kCompletedClean = 0;
constexpr int kCompletedWithReport = 1;
constexpr int kUsageError = 2;
constexpr int kEndedByError = 3;
constexpr int kRefused = 4;
constexpr int kCompletedOutputNotWritten = 6;

enum class Maintenance { kAsk, kYes, kNo };

struct TransferArgs : CompanyArgs {
  std::string newCode, newName;
  std::optional<bool> cards, balances, userSettings;
  bool yes = false;
  bool forceDate = false;  // a movement run's date far from the source's period is meant
  std::string report, mismatchText, mismatchCsv;
  Maintenance maintenance = Maintenance::kAsk;
  std::string tieout;  // the tie-out report after a completed run

  bool MovementRun() const { return !newCode.empty() || !date.empty(); }
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool YesNo(const std::string& option, const std::string& value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  throw UsageError(option + " takes yes or no, not '" + value + "'");
}

TransferArgs Parse(const Args& args) {
  TransferArgs a;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--yes" && !value) {
      a.yes = true;
      continue;
    }
    if (name == "--force-date" && !value) {
      a.forceDate = true;
      continue;
    }
    if (!value) {
      if (i + 1 >= args.size()) throw UsageError("unexpected argument '" + name + "'");
      value = args[++i];
    }
    const std::string& v = *value;
    if (TakeCompanyOption(a, name, v)) continue;
    if (name == "--new-code")
      a.newCode = v;
    else if (name == "--new-name")
      a.newName = v;
    else if (name == "--cards")
      a.cards = YesNo(name, v);
    else if (name == "--balances")
      a.balances = YesNo(name, v);
    else if (name == "--user-settings")
      a.userSettings = YesNo(name, v);
    else if (name == "--report")
      a.report = v;
    else if (name == "--mismatch-text")
      a.mismatchText = v;
    else if (name == "--mismatch-csv")
      a.mismatchCsv = v;
    else if (name == "--tieout")
      a.tieout = v;
    else if (name == "--maintenance") {
      if (v == "ask")
        a.maintenance = Maintenance::kAsk;
      else if (v == "yes")
        a.maintenance = Maintenance::kYes;
      else if (v == "no")
        a.maintenance = Maintenance::kNo;
      else
        throw UsageError("--maintenance takes ask, yes or no, not '" + v + "'");
    } else {
      throw UsageError("unexpected argument '" + name + "'");
    }
  }
  if (a.source.empty() || a.sourceUser.empty())
    throw UsageError("--source and --source-user are required");
  const bool cardsRun = !a.target.empty() || !a.targetUser.empty();
  if (cardsRun == a.MovementRun())
    throw UsageError("give either --target and --target-user or --new-code and --date");
  if (cardsRun && (a.target.empty() || a.targetUser.empty()))
    throw UsageError("a cards run needs --target and --target-user");
  if (a.MovementRun() && (a.newCode.empty() || a.date.empty()))
    throw UsageError("a movement run needs --new-code and --date");
  if (!a.MovementRun() && !a.newName.empty())
    throw UsageError("--new-name belongs to a movement run");
  if (a.MovementRun() && (a.cards || a.balances || a.userSettings))
    throw UsageError("--cards, --balances and --user-settings belong to a cards run");
  return a;
}

// Sign-in dialogs answered from the command line: the credentials of the side being picked.
class CommandLineDialogs : public SelectionDialogs {
 public:
  explicit CommandLineDialogs(ProgressReporter& progress) : progress_(progress) {}
  void Answer(Credentials credentials) { next_ = std::move(credentials); }
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override {
    return std::exchange(next_, {});
  }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    progress_.ShowMessageBox(caption, text);
  }

 private:
  ProgressReporter& progress_;
  std::optional<Credentials> next_;
};

class CommandLineFrontEnd : public RunFrontEnd {
 public:
  CommandLineFrontEnd(TerminalProgress& progress, const TransferArgs& args)
      : progress_(progress), args_(args) {}

  void SetSummary(std::vector<std::string> lines) { summary_ = std::move(lines); }

  bool ConfirmWarning() override {
    progress_.Detach();
    for (const std::string& line : summary_) std::cout << line << "\n";
    if (!summary_.empty()) std::cout << "\n";
    std::cout << run_text::kWarningCaption << "\n"
              << run_text::kWarningLabel << "\n"
              << run_text::kWarningFirstBlock << "\n\n"
              << run_text::kWarningSecondBlock << "\n"
              << std::endl;
    if (args_.yes) {
      std::cout << run_text::kContinueButton << std::endl;
      return true;
    }
    const std::optional<bool> answer =
        AskYesNo("Devam edilsin mi?", run_text::kContinueButton, run_text::kGiveUpButton);
    if (!answer) std::cerr << "devir transfer: accept the warning with --yes or on a terminal\n";
    return answer.value_or(false);
  }

  void ShowMismatchList(MismatchList& list) override {
    progress_.Detach();
    std::cout << MismatchListText(list) << std::flush;
  }

  void ShowReport(const std::vector<std::string>& lines) override {
    progress_.Detach();
    std::cout << run_text::kReportCaption << "\n";
    for (const std::string& line : lines) std::cout << line << "\n";
    std::cout << std::flush;
  }

  bool AskMaintenance(std::string_view question) override {
    switch (args_.maintenance) {
      case Maintenance::kYes:
        return true;
      case Maintenance::kNo:
        return false;
      case Maintenance::kAsk:
        break;
    }
    progress_.Detach();
    return AskYesNo(question, "Evet", "Hayır").value_or(false);
  }

  void ShowError(std::string_view message) override {
    progress_.Detach();
    std::cerr << "devir: " << db::OneLine(message) << std::endl;
  }

 private:
  TerminalProgress& progress_;
  const TransferArgs& args_;
  std::vector<std::string> summary_;
};

// An output file must be writable before the run changes anything: found out afterwards, the
// report of a committed run would be lost. A file made for the test is removed again.
void CheckWritable(const std::string& option, const std::string& file) {
  if (file.empty()) return;
  const bool existed = std::filesystem::exists(file);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw UsageError(option + " " + file + ": " + std::strerror(errno));
  ::close(fd);
  if (!existed) std::filesystem::remove(file);
}

void WriteReport(const std::string& file, const std::vector<std::string>& lines) {
  WriteWholeFile(file, ReportText(lines));
}

// Writes one output file of the run; when it cannot, says so (naming the file) and returns false.
bool WriteOutput(const std::string& file, const std::function<void()>& write) {
  if (file.empty()) return true;
  try {
    write();
    return true;
  } catch (const std::exception& e) {
    const std::string message = db::OneLine(e.what());
    std::cerr << "devir transfer: "
              << (message.find(file) == std::string::npos ? file + ": " : std::string()) << message
              << "\n";
    return false;
  }
}

}  // namespace

namespace {

// The arguments, and a movement run's date; a status when they are not usable.
std::optional<int> ReadArguments(const Args& rawArgs, TransferArgs& args, db::Date& date) {
  try {
    args = Parse(rawArgs);
    if (args.MovementRun()) {
      date = db::Date::Parse(args.date);
      if (date.day != 1) throw UsageError("--date must be the first day of a month");
    }
  } catch (const std::exception& e) {
    std::cerr << "devir transfer: " << e.what() << "\n" << kTransferUsage;
    return kUsageError;
  }
  return std::nullopt;
}

// The option trees as the filter file, the check boxes and --set make them, and the output
// files checked writable; a status when one of them is not right.
std::optional<int> SetOptions(const TransferArgs& args, TransferOptions& options) {
  options.SetMovementRun(args.MovementRun());
  OptionTree& tree = options.ActiveTree();
  FilterLoad filterLoad;
  try {
    if (!args.filter.empty()) filterLoad = LoadFilterFile(tree, args.filter);
    if (args.cards) options.ClickCards(*args.cards);
    if (args.balances) options.ClickBalances(*args.balances);
    if (args.userSettings) options.ClickUserSettings(*args.userSettings);
    for (const std::string& assignment : args.assignments) {
      const OptionNode& row = ApplyOptionAssignment(tree, assignment);
      if (NeedsNegativeStockWarning(tree, row, row.value))
        std::cerr << run_text::kWarningCaption << ": " << kNegativeStockWarning << "\n";
    }
    CheckWritable("--report", args.report);
    CheckWritable("--mismatch-text", args.mismatchText);
    CheckWritable("--mismatch-csv", args.mismatchCsv);
  } catch (const std::exception& e) {  // a bad filter file, --set or output file: the caller's
    std::cerr << "devir transfer: " << e.what() << "\n";
    return kUsageError;
  }
  // Values the filter file brought that no editor offers would be compared in vain by the
  // phases: named here, and a run starts only once --set has put them right.
  if (const auto outside = ValuesOutsideLists(tree); !outside.empty()) {
    std::cerr << "devir transfer: " << FilterTreeLabel(tree)
              << " seçeneklerinde listede olmayan değerler var (--set ile düzeltin):\n"
              << DescribeValuesOutsideLists(outside) << "\n";
    if (filterLoad.looksLikeUtf8) std::cerr << kFilterFileLooksUtf8 << "\n";
    return kUsageError;
  }
  return std::nullopt;
}

// Picks the run's companies as the window's selectors would: each side found in the list,
// signed in and authorized; a movement run's new code and date. False once one is refused
// (said on the terminal).
class CompanyPicker {
 public:
  CompanyPicker(IntegrationDatabase& integration, CompanySelection& selection,
                CommandLineDialogs& dialogs, TerminalProgress& progress)
      : integration_(integration), selection_(selection), dialogs_(dialogs), progress_(progress) {}

  bool Pick(const TransferArgs& args, const db::Date& date) {
    if (!Side(args.source, args.sourceUser, "DEVIR_SOURCE_PASSWORD", true)) return false;
    if (!args.MovementRun())
      return Side(args.target, args.targetUser, "DEVIR_TARGET_PASSWORD", false);
    selection_.SetNewCompanyCode(args.newCode);
    selection_.SetTransferDateText(date.ToString());
    if (selection_.TransferDateFar() && !args.forceDate) {
      std::cerr << run_text::kWarningCaption << ": "
                << db::OneLine(selection_.FarTransferDateQuestion())
                << "\ndevir transfer: give --force-date to run on this date\n";
      return false;
    }
    return true;
  }

 private:
  bool Side(const std::string& code, const std::string& user, const char* variable, bool source) {
    const std::string path = FindCompanyPath(integration_.Listed(), integration_.All(), code).path;
    if (path.empty()) {
      std::cerr << "devir transfer: no company with code '" << code << "'\n";
      return false;
    }
    // A file another process holds could not even be signed in to: say what it is.
    if (HeldByAnotherProcess(path)) {
      progress_.ShowMessageBox(run_text::kErrorCaption, run_text::InUse(code, path));
      return false;
    }
    const std::optional<std::string> password = CompanyPassword(variable, code);
    if (!password) {
      std::cerr << "devir transfer: no password for " << code << ": set " << variable
                << " or run on a terminal\n";
      return false;
    }
    dialogs_.Answer({user, *password});
    if (source)
      selection_.SourceChanged(code);
    else
      selection_.TargetChanged(code);
    return (source ? selection_.Source() : selection_.Target()).ready;
  }

  IntegrationDatabase& integration_;
  CompanySelection& selection_;
  CommandLineDialogs& dialogs_;
  TerminalProgress& progress_;
};

void PrintCarriedAndNotes(const RunResult& result) {
  if (!result.carried.empty()) {
    std::cout << "Aktarılan kayıtlar:\n";
    for (const auto& [family, rows] : result.carried)
      std::cout << "  " << family << ": " << rows << "\n";
    std::cout << std::flush;
  }
  if (!result.notes.empty()) {
    std::cout << "Bilgi:\n";
    for (const std::string& note : result.notes) std::cout << "  " << note << "\n";
    std::cout << std::flush;
  }
}

// The files asked for, written after the run, each whole or not at all: one that cannot be
// written is named, and the others are still written. False when one was not written.
bool WriteRunFiles(const TransferArgs& args, const RunResult& result, TransferRunner& runner) {
  bool written = true;
  if (result.outcome == RunOutcome::kCompleted || result.outcome == RunOutcome::kFailed ||
      result.outcome == RunOutcome::kStopped) {
    written &= WriteOutput(args.report, [&] { WriteReport(args.report, result.reportLines); });
    written &= WriteOutput(args.mismatchText,
                           [&] { SaveMismatchText(runner.Mismatches(), args.mismatchText); });
    written &= WriteOutput(args.mismatchCsv,
                           [&] { SaveMismatchCsv(runner.Mismatches(), args.mismatchCsv); });
  }
  return written;
}

int ExitStatus(const RunResult& result, bool written, bool tiedOut) {
  switch (result.outcome) {
    case RunOutcome::kCompleted:
      // The run stands complete; what it could not write at its end is no error of the run.
      if (!written) {
        std::cerr << "devir transfer: devir tamamlandı; istenen dosyalardan biri yazılamadı "
                     "(yukarıda)\n";
        return kCompletedOutputNotWritten;
      }
      // A difference in the tie-out is something to look at, as a report line is.
      return result.reportLines.empty() && tiedOut ? kCompletedClean : kCompletedWithReport;
    case RunOutcome::kRefused:
    case RunOutcome::kCancelled:
      return kRefused;
    case RunOutcome::kStopped:
      return kStoppedStatus;
    case RunOutcome::kFailed:
      break;
  }
  return kEndedByError;
}

}  // namespace

int RunTransfer(const Args& rawArgs) {
  if (rawArgs.size() == 1 && (rawArgs[0] == "--help" || rawArgs[0] == "-h")) {
    std::cout << kTransferUsage;
    return kCompletedClean;
  }
  TransferArgs args;
  db::Date date;
  if (const auto status = ReadArguments(rawArgs, args, date)) return *status;
  TransferOptions options;
  if (const auto status = SetOptions(args, options)) return *status;

  TerminalProgress progress(stderr, std::cerr, ::isatty(STDERR_FILENO) == 1);
  const std::string programPath = ProgramPath();
  const HostEnvironment host = SystemHostEnvironment();
  const std::string integrationName =
      args.integration.empty() ? IntegrationDatabaseNameFor(programPath, host) : args.integration;
  std::optional<IntegrationDatabase> list = OpenCompanyList(integrationName);
  if (!list) return kRefused;
  IntegrationDatabase& integration = *list;

  CommandLineDialogs dialogs(progress);
  const db::Date today = db::Today();
  CompanySelection selection(integration.Listed(), integration.All(), dialogs, host, today);
  selection.SetMovementRun(args.MovementRun(), today);
  if (!CompanyPicker(integration, selection, dialogs, progress).Pick(args, date)) return kRefused;
  PauseForTestsAt("signed-in");

  // Only a movement run writes to the company list. An embedded list stays free for other devir
  // processes (a recovery, `devir companies`) while a cards run goes on.
  if (!args.MovementRun()) integration.Attachment().Close();

  TransferRequest request =
      MakeTransferRequest(selection, options, std::filesystem::path(programPath).parent_path());
  if (args.MovementRun())
    request.newCompanyName =
        !args.newName.empty()
            ? args.newName
            : DefaultNewCompanyName(selection.SourceCompanyName(),
                                    selection.SourcePeriodStart().value_or(db::Date{}), date);
  CommandLineFrontEnd frontEnd(progress, args);
  frontEnd.SetSummary(RunSummaryLines(request, {}, std::nullopt, "yapılmadı (devir check)"));
  TransferRunner runner(progress, frontEnd, StandardRunPhases());
  RunResult result;
  {
    const StoppableRun stoppable;
    result = runner.StartTransfer(request, integration);
  }
  progress.Detach();
  PrintCarriedAndNotes(result);

  bool written = WriteRunFiles(args, result, runner);
  bool tiedOut = true;
  if (result.outcome == RunOutcome::kCompleted)
    written &= WriteOutput(
        args.tieout, [&] { tiedOut = TieOutAfterRun(request, integrationName, args.tieout); });
  return ExitStatus(result, written, tiedOut);
}

}  // namespace devir::cli
