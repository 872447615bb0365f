// `devir demo DIR [--scale N] [--seed S] [--stats]`: creates the demo companies in DIR, or with
// --stats alone shows those already there; either way lists the companies and the source's rows
// per table.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "demo/demo.h"
#include "shell/server_account.h"

namespace devir::cli {

const char kDemoUsage[] =
    "usage: devir demo DIR [--scale N] [--seed S] [--stats]\n"
    "N from 0.05 to 1000 (1: a few hundred rows per table).\n"
    "Creates the demo companies in DIR: a closing year, its new period and a hidden company.\n";
namespace {

// Text padded with blanks to `width` characters (UTF-8 aware).
std::string Padded(const std::string& text, size_t width) {
  // Counts as characters the bytes that are not UTF-8 continuation bytes (10xxxxxx). For "Hayır",
  // six bytes give five characters, so a width of 7 adds two blanks; text already as wide or wider
  // gets none.
  size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return text + std::string(chars < width ? width - chars : 0, ' ');
}

void PrintCompanies(const std::string& integration) {
  std::cout << "companies in " << integration << ":\n";
  // Each company goes on one line, with code, name and listed or hidden padded to columns of 12,
  // 28 and 7 before the path.
  for (const demo::ListedCompany& c : demo::ListCompanies(integration)) {
    std::cout << "  " << Padded(c.code, 12) << " " << Padded(c.name, 28) << " "
              << Padded(c.hidden ? "hidden" : "listed", 7) << " " << c.path << "\n";
  }
}

void PrintRowCounts(const std::string& company) {
  // Opened with ServerAccount() rather than a signed-in user, and closed once the counts are
  // printed.
  db::Attachment att = db::Attachment::Open(company, ServerAccount());
  int64_t total = 0, empty = 0;
  std::cout << "rows per table of " << company << ":\n";
  for (const auto& [table, rows] : demo::TableRowCounts(att)) {
    std::printf("  %-28s %10lld\n", table.c_str(), static_cast<long long>(rows));
    total += rows;
    // The bool adds one for each table that has no rows.
    empty += rows == 0;
  }
  std::printf("  %-28s %10lld (%lld empty tables)\n", "total", static_cast<long long>(total),
              static_cast<long long>(empty));
  att.Close();
}

int UsageError(const std::string& message) {
  std::cerr << "devir demo: " << message << "\n" << kDemoUsage;
  return 2;
}

}  // namespace

int Demo(const Args& args) {
  demo::DemoOptions options;
  bool statsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--stats") {
      statsOnly = true;
    } else if (a == "--scale" || a == "--seed") {
      if (i + 1 >= args.size()) return UsageError(a + " needs a value");
      const std::string& v = args[++i];
      try {
        size_t used = 0;
        if (a == "--scale") {
          // used counts the characters stod or stoull consumed. It is checked after both branches,
          // so "1.5x" or "12abc" is refused instead of being read as 1.5 or 12.
          options.scale = std::stod(v, &used);
          // Written as a negated in-range test so that NaN, which compares false both ways, is
          // refused too.
          if (!(options.scale >= demo::kMinScale && options.scale <= demo::kMaxScale))
            throw std::invalid_argument(v);
        } else {
          options.seed = std::stoull(v, &used);
        }
        if (used != v.size()) throw std::invalid_argument(v);
      } catch (const std::logic_error&) {
        return UsageError("not a valid value for " + a + ": '" + v + "'");
      }
    } else if (!a.empty() && a[0] == '-') {
      return UsageError("unknown option '" + a + "'");
    } else if (options.folder.empty()) {
      options.folder = a;
    } else {
      return UsageError("more than one folder given");
    }
  }
  if (options.folder.empty()) return UsageError("no folder given");
  const std::filesystem::path dir = options.folder;
  // With --stats nothing is generated and any --scale or --seed is ignored. The files are found by
  // fixed names in the folder: sarvum.fdb as the company list and demo2025.fdb for the row counts.
  if (statsOnly) {
    if (!std::filesystem::exists(dir / "sarvum.fdb")) {
      std::cerr << "devir demo: no demo companies in " << options.folder << " (run devir demo "
                << options.folder << " first)\n";
      return 2;
    }
    PrintCompanies((dir / "sarvum.fdb").string());
    PrintRowCounts((dir / "demo2025.fdb").string());
    return 0;
  }
  // Each progress line the generator reports is printed as it comes.
  const demo::DemoResult r =
      demo::GenerateDemo(options, [](const std::string& line) { std::cout << line << "\n"; });
  PrintCompanies(r.integration);
  PrintRowCounts(r.source.file);
  std::printf("demo companies created in %.1f s (scale %g, seed %llu)\n", r.seconds, options.scale,
              static_cast<unsigned long long>(options.seed));
  std::printf("sign in as %s / %s\n", demo::kAdmin.name, demo::kAdmin.password);
  return 0;
}

}  // namespace devir::cli
