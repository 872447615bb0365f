/*
 * Checks the Turkish letter rules used for typed names. TurkishUpper maps dotted i to İ and
 * dotless ı to I. TypedNameForms and SameTypedName compare names as users type them, and
 * TurkishToAscii swaps Turkish letters for plain look-alikes.
 */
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
  // Raw bytes between the letters are copied unchanged, while the letters on either side are still
  // upper-cased.
  EXPECT_EQ(TurkishUpper(std::string("a\xC0\x80\xFFz")), std::string("A\xC0\x80\xFFZ"));
  EXPECT_EQ(TurkishUpperChar(U'i'), U'İ');
  EXPECT_EQ(TurkishUpperChar(U'ı'), U'I');
}

// Names and passwords are matched as users type them, in Turkish and in plain capitals.
TEST(TypedNameForms, TurkishCapitalsFirstThenPlainOnes) {
  // A second, plain form is listed only when the Turkish capitals hold İ, which it replaces with
  // I; ŞEREF and ILIK have one form each.
  EXPECT_EQ(TypedNameForms("admin"), (std::vector<std::string>{"ADMİN", "ADMIN"}));
  EXPECT_EQ(TypedNameForms("ADMİN"), (std::vector<std::string>{"ADMİN", "ADMIN"}));
  EXPECT_EQ(TypedNameForms("şeref"), (std::vector<std::string>{"ŞEREF"}));
  EXPECT_EQ(TypedNameForms("ılık"), (std::vector<std::string>{"ILIK"}));
  EXPECT_TRUE(SameTypedName("newd", "NEWD"));
  EXPECT_TRUE(SameTypedName("yeni2026", "YENI2026"));
  EXPECT_TRUE(SameTypedName("YENİ2026", "YENI2026"));
  // The whole name must match, and Ş is not folded to S.
  EXPECT_FALSE(SameTypedName("YENI", "YENİ2026"));
  EXPECT_FALSE(SameTypedName("ŞEKER", "SEKER"));
}

TEST(TurkishToAscii, LettersAsTheirLookAlikes) {
  EXPECT_EQ(TurkishToAscii("YENİ2026"), "YENI2026");
  EXPECT_EQ(TurkishToAscii("ÇĞİÖŞÜ çğıöşü Ââ Îî Ûû"), "CGIOSU cgiosu Aa Ii Uu");
  EXPECT_EQ(TurkishToAscii("ab-1_X"), "ab-1_X");
}

}  // namespace
}  // namespace devir
