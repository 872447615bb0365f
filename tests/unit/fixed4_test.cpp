// The stock cost calculation's numbers: every stored result rounded to the ten-thousandth with
// ties to even, from the exact value of the operation.
#include "balances/fixed4.h"

#include <gtest/gtest.h>

namespace devir {
namespace {

Fixed4 F(const char* text) { return Fixed4::FromDecimal(db::Decimal::Parse(text)); }

TEST(Fixed4, StoresTiesToEvenAndReadsWiderScalesExactly) {
  struct Case {
    const char* in;
    const char* stored;
  } cases[] = {
      {"1.23445", "1.2344"},   {"1.23455", "1.2346"},
      {"-1.23445", "-1.2344"}, {"-1.23455", "-1.2346"},
      {"1.234451", "1.2345"},  {"32.123456", "32.1235"},
      {"0.00005", "0.0000"},   {"0.00015", "0.0002"},
      {"7", "7.0000"},         {"123456789.12345", "123456789.1234"},
  };
  for (const Case& c : cases) EXPECT_EQ(F(c.in).ToString(), c.stored) << c.in;
}

TEST(Fixed4, ProductsAndQuotientsRoundOnce) {
  EXPECT_EQ((F("1.6") * F("10")).ToString(), "16.0000");
  EXPECT_EQ((F("0.0125") * F("0.5")).ToString(), "0.0062");  // 0.00625: tie, to even
  EXPECT_EQ((F("0.0135") * F("0.5")).ToString(), "0.0068");  // 0.00675: tie, to even
  EXPECT_EQ(SafeRatio(F("3"), F("10")).ToString(), "3.3333");
  EXPECT_EQ(SafeRatio(F("16"), F("26")).ToString(), "1.6250");
  EXPECT_EQ(SafeRatio(F("0"), F("5")).ToString(), "0.0000");
  EXPECT_EQ(SafeRatio(F("-2"), F("5")).ToString(), "0.0000");
  // A rate of 6 decimals divides at its own scale.
  EXPECT_EQ(SafeRatio(db::Decimal::Parse("40.000000"), F("2")).ToString(), "0.0500");
  EXPECT_EQ(SafeRatio(db::Decimal::Parse("32.123456"), F("100")).ToString(), "3.1130");
  // A part of a quantity valued at the unrounded unit cost: 10 for 3 units, 2 of them.
  EXPECT_EQ(ScaledRatio(F("10"), F("2"), F("3")).ToString(), "6.6667");
  EXPECT_EQ(ScaledRatio(F("10"), F("3"), F("3")).ToString(), "10.0000");
  EXPECT_EQ(ScaledRatio(F("10"), F("3"), F("0")).ToString(), "0.0000");
}

TEST(Fixed4, LineQuantityRoundsToFiveDecimalsAwayFromZeroFirstWhenAsked) {
  const db::Decimal q = db::Decimal::Parse("0.1235"), k = db::Decimal::Parse("0.9996");
  // 0.12345060: to 4 decimals directly 0.1235; to 5 first 0.12345, then a tie that goes to even.
  EXPECT_EQ(LineQuantity(q, k, false).ToString(), "0.1235");
  EXPECT_EQ(LineQuantity(q, k, true).ToString(), "0.1234");
  EXPECT_EQ(LineQuantity(db::Decimal::Parse("2"), db::Decimal::Parse("12"), true).ToString(),
            "24.0000");
  EXPECT_EQ(LineQuantity(db::Decimal::Parse("-0.1235"), k, true).ToString(), "-0.1234");
}

}  // namespace
}  // namespace devir
