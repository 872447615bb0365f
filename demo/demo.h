// The demo companies: an integration database listing a company at the end of its period
// (the source of a transfer), the company's new period already started (the target of a cards
// run, with cards and users of its own), and a hidden company; each company a database of the
// suite's schema filled with a consistent year of business. Deterministic from the seed; the
// scale multiplies the number of cards and movements.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"

namespace devir::demo {

// The scales the demo takes. Below the smallest a company would lack cards some movements need
// (the hidden company is filled at a tenth of the scale); above the largest the counts would
// not fit.
inline constexpr double kMinScale = 0.05;
inline constexpr double kMaxScale = 1000;

struct DemoOptions {
  DemoOptions(std::string folder = {}, double scale = 1, uint64_t seed = 1)
      : folder(std::move(folder)), scale(scale), seed(seed) {}

  std::string folder;  // created when missing; the demo's own files in it are replaced
  double scale = 1;    // 1: a small company of a few hundred rows per table
  uint64_t seed = 1;
  // Empty databases of the suite's schema to copy instead of loading the schema anew (the
  // tests pass their templates); empty: created here.
  std::string blankCompany, blankIntegration;
};

struct DemoCompany {
  std::string code, name;
  std::string file;        // the database file
  std::string storedPath;  // FIRMA.PATH as stored: plain or enciphered
  bool hidden = false;
  db::Date periodStart;
};

struct DemoResult {
  std::string integration;  // the integration database (sarvum.fdb)
  DemoCompany source, target, hidden;
  double seconds = 0;
};

// The suite users of the demo companies and their passwords (as the sign-in dialog sends them).
struct DemoUser {
  const char* name;
  const char* password;
};
inline constexpr DemoUser kAdmin{"ADMIN", "1234"};             // holds the transfer right
inline constexpr DemoUser kAccountant{"MUHASEBE", "MUH2025"};  // no line for the right: holds it
inline constexpr DemoUser kSales{"SATIS", "SATIS"};            // refused the right ("15_0_0S=0")

// Creates the integration database and the three company databases in options.folder.
// Progress lines go to `log` when given. Throws DbError or std::runtime_error.
DemoResult GenerateDemo(const DemoOptions& options, void (*log)(const std::string&) = nullptr);

// Rows per table of a database (user tables, by name).
std::vector<std::pair<std::string, int64_t>> TableRowCounts(db::Attachment& attachment);

// The companies of an integration database with their stored paths decoded.
struct ListedCompany {
  std::string code, name, path;
  bool hidden = false;
};
std::vector<ListedCompany> ListCompanies(const std::string& integration);

}  // namespace devir::demo
