/*
 * Checks two ways settings are read: Settings reading a key = value file, and Settings::Load
 * reading environment variables. ReadLines writes the given text to devir.conf in a temporary
 * folder and reads it back, so each case tests the parser alone. Errors come as runtime_error; the
 * tests check the text for the file name, line and value, or check that a rejected secret word is
 * absent.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/test_db.h"

namespace devir {
namespace {

Settings ReadLines(const test::TempDir& dir, const std::string& text) {
  const std::string path = dir.File("devir.conf");
  std::ofstream(path) << text;
  Settings s;
  s.ReadFile(path);
  return s;
}

TEST(Settings, PageBuffersAcceptsWholePageCounts) {
  test::TempDir dir;
  EXPECT_EQ(Settings{}.pageBuffers, 4096);
  EXPECT_EQ(ReadLines(dir, "page_buffers = 0\n").pageBuffers, 0);
  // A whole comment line and a trailing comment after spaces are both ignored, and spaces around =
  // are optional.
  EXPECT_EQ(ReadLines(dir, "# cache\npage_buffers=32768  # pages\n").pageBuffers, 32768);
}

TEST(Settings, BadPageBuffersNameTheLineAndValue) {
  test::TempDir dir;
  for (const char* bad : {"abc", "-1", "12x", "", "99999999999"}) {
    try {
      ReadLines(dir, std::string("server_user = SYSDBA\npage_buffers = ") + bad + "\n");
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("devir.conf:2"), std::string::npos) << what;
      EXPECT_NE(what.find(std::string("'") + bad + "'"), std::string::npos) << what;
    }
  }
}

// The two lines show that a hash inside a word stays in the value, while a hash after a space
// starts a comment.
TEST(Settings, HashInsideAValueBelongsToIt) {
  test::TempDir dir;
  const Settings s = ReadLines(dir,
                               "# server\n"
                               "server_password = ab#cd\n"
                               "server_user = DEVIR # the account\n");
  EXPECT_EQ(s.serverPassword, "ab#cd");
  EXPECT_EQ(s.serverUser, "DEVIR");
}

TEST(Settings, ByteOrderMarkBeforeTheFirstKeyIsSkipped) {
  test::TempDir dir;
  EXPECT_EQ(ReadLines(dir, "\xEF\xBB\xBFserver_user = DEVIR\n").serverUser, "DEVIR");
}

// A settings file named on purpose must be there and be a file: otherwise the defaults would
// send the program elsewhere (the company list on the network).
TEST(Settings, NamedFileThatCannotBeReadIsAnError) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string file;
  };
  // dir.File("") names the temporary folder itself, so the second case is a path that exists but
  // is not a file.
  for (const Case& c : {Case{"missing", dir.File("none.conf")}, Case{"a folder", dir.File("")}}) {
    SCOPED_TRACE(c.name);
    ::setenv("DEVIR_SETTINGS", c.file.c_str(), 1);
    try {
      Settings::Load();
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
  }
  ::setenv("DEVIR_SETTINGS", "/dev/null", 1);
}

// Five letters, seven letters, a digit, Turkish letters and a space are each refused, and the
// error text must not contain the rejected word. Mixed case is accepted as typed.
TEST(Settings, SuiteKeyWordIsSixAsciiLettersAndNeverRepeated) {
  for (const char* bad : {"ABCDE", "ABCDEFG", "ABC1EF", "ŞİRKET", "AB CDE"}) {
    SCOPED_TRACE(bad);
    ::setenv("DEVIR_SUITE_KEY_WORD", bad, 1);
    try {
      Settings::Load();
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
  ::setenv("DEVIR_SUITE_KEY_WORD", "AbCdEf", 1);
  EXPECT_EQ(Settings::Load().suiteKeyWord, "AbCdEf");
  ::unsetenv("DEVIR_SUITE_KEY_WORD");
}

}  // namespace
}  // namespace devir
