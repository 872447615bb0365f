// Runs the SQL fixtures under tests/fixtures/routines against a fresh company database. A
// fixture is a script; a line "--@ SELECT ..." runs a query at that point and the "--= a|b"
// lines after it are the rows it must return (NULL as <null>), in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "db/database.h"
#include "db/script.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::db {
namespace {

namespace fs = std::filesystem;

// Lists the .sql fixtures by file stem in sorted order, and each becomes one instance of the Holds
// test, named after it. Holds replays a fixture in one transaction on a fresh copy of the
// template. Plain lines pile up in a pending script. A query line first runs that script and then
// collects the expected rows that follow it. The check runs as soon as a line that is not an
// expected row, or the end of the file, follows. A missing directory yields no fixtures, which
// GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST permits.
std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  const fs::path dir = fs::path(DEVIR_TESTS_DIR) / "fixtures" / "routines";
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".sql") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string JoinRow(const std::vector<Value>& row) {
  std::string out;
  // Joins the displayed values with '|', with no separator before the first: the values 7 and abc
  // give "7|abc", the form of an expected line.
  for (size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i].Display();
  return out;
}

class RoutineFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(RoutineFixture, Holds) {
  test::TempDir dir;
  test::CopyTemplate("company.fdb", dir.File("c.fdb"));
  Attachment att = Attachment::Open(dir.File("c.fdb"), ServerAccount());
  Transaction tr(att);

  std::istringstream in(test::ReadTestFile("fixtures/routines/" + GetParam() + ".sql"));
  std::string line, pending, query;
  std::vector<std::string> expected;
  int queryLine = 0, lineNo = 0;
  // Compares the rows of the pending query, in order, with the collected expected lines and then
  // clears both; with no query pending it does nothing, so it can be called on every line.
  auto check = [&] {
    if (query.empty()) return;
    std::vector<std::string> actual;
    for (const auto& row : QueryAll(tr, query)) actual.push_back(JoinRow(row));
    EXPECT_EQ(actual, expected) << "line " << queryLine << ": " << query;
    query.clear();
    expected.clear();
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Drops a trailing carriage return, so files saved with CRLF endings still match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("--@", 0) == 0) {
      // Checks a previous query that this one directly follows, then runs the script lines read
      // since, so the new query sees their effect.
      check();
      RunScript(tr, pending);
      pending.clear();
      query = line.substr(3);
      queryLine = lineNo;
    } else if (line.rfind("--=", 0) == 0) {
      std::string row = line.substr(3);
      // One space after "--=" is optional: "--= 1|x" and "--=1|x" both expect "1|x".
      if (!row.empty() && row[0] == ' ') row.erase(0, 1);
      expected.push_back(row);
    } else {
      // A plain line ends the expected rows, so the query is checked before the following script
      // lines run.
      check();
      pending += line + "\n";
    }
  }
  // Once the file ends, the last query is checked and any trailing script is run.
  check();
  RunScript(tr, pending);
}

INSTANTIATE_TEST_SUITE_P(Routines, RoutineFixture, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RoutineFixture);

}  // namespace
}  // namespace devir::db
