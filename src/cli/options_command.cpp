// `devir options`: the option tree of a cards run (or of a movement run), with a filter file
// loaded and single values changed by their captions, printed and saved as a filter file that
// the transfer window loads.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/text_columns.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "options/transfer_options.h"

namespace devir::cli {

const char kOptionsUsage[] =
    "usage: devir options [--movements] [--filter FILE] [--set \"Top row/Child row=Value\" ...]"
    " [--save FILE]\n";
namespace {

struct OptionsArgs {
  bool movements = false;
  std::string filterFile;
  std::vector<std::string> assignments;
  std::string saveFile;
};

// Top-level rows flush left, children indented; values in a column of their own.
std::string TreeText(const OptionTree& tree) {
  std::vector<std::vector<std::string>> lines;
  for (const OptionNode& top : tree.rows) {
    lines.push_back({top.caption, top.value});
    for (const OptionNode& child : top.children)
      lines.push_back({"  " + child.caption, child.value});
  }
  return tree.name + " (" + std::string(FilterTreeLabel(tree)) + ")\n" + FormatColumns(lines);
}

}  // namespace

int ShowOptions(const Args& args) {
  OptionsArgs parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--movements") {
      parsed.movements = true;
    } else if (a == "--filter" && hasValue) {
      parsed.filterFile = args[++i];
    } else if (a == "--set" && hasValue) {
      parsed.assignments.push_back(args[++i]);
    } else if (a == "--save" && hasValue) {
      parsed.saveFile = args[++i];
    } else {
      std::cerr << "devir options: unexpected argument '" << a << "'\n" << kOptionsUsage;
      return 2;
    }
  }

  TransferOptions options;
  options.SetMovementRun(parsed.movements);
  OptionTree& tree = options.ActiveTree();
  // A bad file or value is the caller's input: say what is wrong and write nothing.
  try {
    if (!parsed.filterFile.empty()) LoadFilterFile(tree, parsed.filterFile);
    for (const std::string& assignment : parsed.assignments) {
      const OptionNode& row = ApplyOptionAssignment(tree, assignment);
      // The same warning the window shows when this combination of stock options is chosen.
      if (NeedsNegativeStockWarning(tree, row, row.value))
        std::cerr << "Uyarı: " << kNegativeStockWarning << "\n";
    }
  } catch (const std::invalid_argument& e) {  // a --set the row does not take
    std::cerr << "devir options: " << e.what() << "\n";
    return 2;
  } catch (const std::runtime_error& e) {  // a filter file missing, short or of the other tree
    std::cerr << "devir options: " << e.what() << "\n";
    return 2;
  }
  if (!parsed.saveFile.empty()) SaveFilterFile(tree, parsed.saveFile);
  std::cout << TreeText(tree);
  return 0;
}

}  // namespace devir::cli
