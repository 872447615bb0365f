/*
 * Tests the name=value line helpers. ParamFlag and ParamInt read one key from a list of lines,
 * SplitLines and JoinLines convert between text and lines, and SetLineValue and LineValue change
 * or read a single key.
 */
#include "shell/name_value.h"

#include <gtest/gtest.h>

namespace devir {
namespace {

TEST(ParamFlag, TruthTable) {
  struct Case {
    const char* line;  // nullptr: the key is missing
    bool expected;
  };
  const Case cases[] = {
      {"22=true", true}, {"22=TRUE", true}, {"22=True", true}, {"22=T", true},
      {"22=1", true},    {"22=0", false},   {"22=F", false},   {"22=yes", false},
      {"22=", false},    {"22=10", false},  {"22= 1", false},  {nullptr, false},
  };
  for (const Case& c : cases) {
    // "220=1" starts with "22", so a lookup that matched a prefix instead of the whole name before
    // '=' would wrongly turn the missing case true.
    NameValueLines lines{"33=1", "220=1"};  // other keys, one a longer name with the same start
    if (c.line) lines.push_back(c.line);
    EXPECT_EQ(ParamFlag(lines, "22"), c.expected) << (c.line ? c.line : "(missing)");
  }
  // When a name appears twice, only its first line is read, so "22=0" wins over the later "22=1".
  EXPECT_FALSE(ParamFlag({"22=0", "22=1"}, "22")) << "the first line of a name counts";
}

TEST(ParamInt, NumbersElseTheDefault) {
  struct Case {
    const char* value;
    int expected;
  };
  const Case cases[] = {{"2", 2},  {"-1", -1},  {" 4 ", 4},  {"+7", 7},   {"", 99},
                        {"x", 99}, {"2.5", 99}, {"+-3", 99}, {"12a", 99}, {"99999999999", 99}};
  for (const Case& c : cases)
    EXPECT_EQ(ParamInt({std::string("36=") + c.value}, "36", 99), c.expected) << c.value;
  EXPECT_EQ(ParamInt({"48=3"}, "36", -1), -1);
}

TEST(NameValueLines, SplitSetAndJoin) {
  // CRLF, a bare LF and a bare CR each end one line, and a final terminator adds no empty last
  // line.
  EXPECT_EQ(SplitLines("a=1\r\nb=2\nc=3\rd=\r\n"), (NameValueLines{"a=1", "b=2", "c=3", "d="}));
  // Empty lines before the text are kept as empty entries.
  EXPECT_EQ(SplitLines("\r\n\r\nx"), (NameValueLines{"", "", "x"}));
  EXPECT_TRUE(SplitLines("").empty());

  NameValueLines lines = SplitLines("900=A\r\n1000=0\r\n");
  SetLineValue(lines, "1000", "1");
  // Setting a name that is not there appends a line at the end. A value may itself hold '=',
  // because a line is split at its first '='.
  SetLineValue(lines, "2000", "x=y");
  EXPECT_EQ(JoinLines(lines), "900=A\r\n1000=1\r\n2000=x=y\r\n");
  EXPECT_EQ(LineValue(lines, "2000"), "x=y");
  EXPECT_EQ(LineValue(lines, "100"), "");
}

}  // namespace
}  // namespace devir
