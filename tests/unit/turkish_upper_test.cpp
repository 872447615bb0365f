#include "shell/turkish_upper.h"

#include <gtest/gtest.h>

namespace devir {
namespace {

TEST(TurkishUpper, TypedTextByTurkishRules) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"istanbul", "İSTANBUL"},
      {"ılık", "ILIK"},
      {"çğöşü", "ÇĞÖŞÜ"},
      {"abc xyz 123", "ABC XYZ 123"},
      {"İSTANBUL Iİ", "İSTANBUL Iİ"},
      {"éàâ€", "éàâ€"},  // other letters are left alone
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TurkishUpper(c.typed), c.shown) << c.typed;
  EXPECT_EQ(TurkishUpper(std::string("a\xC0\x80\xFFz")), std::string("A\xC0\x80\xFFZ"));
  EXPECT_EQ(TurkishUpperChar(U'i'), U'İ');
  EXPECT_EQ(TurkishUpperChar(U'ı'), U'I');
}

}  // namespace
}  // namespace devir
