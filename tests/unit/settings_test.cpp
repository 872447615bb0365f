#include "shell/settings.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace devir
