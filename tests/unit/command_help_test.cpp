// Every command answers --help (or -h, wherever it stands among its arguments) with its usage on
// standard output and status 0, without doing anything else.
#include <gtest/gtest.h>

#include "support/run_devir.h"

namespace devir {
namespace {

TEST(CommandHelp, EveryCommandPrintsItsUsage) {
  const std::vector<std::vector<std::string>> calls = {
      {"create-company", "--help"},
      {"create-integration", "-h"},
      {"make-templates", "--help"},
      {"companies", "--all", "--help"},
      {"options", "--help"},
      {"demo", "/nonexistent/demo", "--help"},
      {"transfer", "--source", "X", "--help"},
      {"recover", "--help"},
      {"bench", "--help"},
      {"tieout", "--source", "X", "--help"},
      {"check", "-h"},
  };
  for (const auto& args : calls) {
    const test::CommandResult r = test::RunDevir(args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    EXPECT_EQ(r.out.rfind("usage: devir " + args[0], 0), 0u) << args[0] << ": " << r.out;
    EXPECT_EQ(r.err, "") << args[0];
  }
}

TEST(CommandHelp, NoCommandIsAUsageError) {
  const test::CommandResult r = test::RunDevir({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("usage: devir COMMAND"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace devir
