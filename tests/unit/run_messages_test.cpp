// The recovery command a refusal prints must run as printed in a POSIX shell, and a database
// error prints on one line.
#include "engine/run_messages.h"

#include <gtest/gtest.h>

#include "db/error.h"
#include "support/devir_process.h"

namespace devir {
namespace {

TEST(RecoverCommand, QuotesWhatAShellWouldSplitOrRead) {
  struct Case {
    const char* code;
    const char* user;
    const char* integration;
    const char* printed;
  };
  const Case cases[] = {
      {"HEDEF", "DEVIR", "/data/sarvum.fdb",
       "devir recover HEDEF --user DEVIR --password-env DEVIR_TARGET_PASSWORD --integration "
       "/data/sarvum.fdb"},
      {"ŞİRKET 1", "AHMET", "srv:c:\\zarn\\qvtdata\\sarvum.fdb",
       "devir recover 'ŞİRKET 1' --user AHMET --password-env DEVIR_TARGET_PASSWORD "
       "--integration 'srv:c:\\zarn\\qvtdata\\sarvum.fdb'"},
      {"O'NEIL", "-X", "/a b/s.fdb",
       "devir recover 'O'\\''NEIL' --user '-X' --password-env DEVIR_TARGET_PASSWORD "
       "--integration '/a b/s.fdb'"},
  };
  for (const Case& c : cases) {
    const std::string command =
        run_text::RecoverCommand(c.code, c.user, run_text::kTargetPasswordVariable, c.integration);
    EXPECT_EQ(command, c.printed);
    // Read back as a shell reads it: the same words.
    const auto words = test::PrintedRecoverCommands("Hata: ...\n  " + command + "\n");
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], (std::vector<std::string>{"recover", c.code, "--user", c.user,
                                                  "--password-env", "DEVIR_TARGET_PASSWORD",
                                                  "--integration", c.integration}));
  }
}

TEST(OneLine, JoinsTheStatusLinesOfADatabaseError) {
  EXPECT_EQ(db::OneLine("Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-FOO\n"),
            "Dynamic SQL Error; SQL error code = -204; Table unknown; FOO");
  EXPECT_EQ(db::OneLine("tek satır"), "tek satır");
}

}  // namespace
}  // namespace devir
