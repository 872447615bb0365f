/*
 * Checks Decimal, held as integer units with a scale, and Value, which compares numbers by amount
 * and converts between kinds.
 */
#include "db/value.h"

#include <gtest/gtest.h>

namespace devir::db {
namespace {

TEST(Decimal, TextAndRescaling) {
  struct Case {
    Decimal d;
    const char* text;
  } cases[] = {{{125000, 4}, "12.5000"},
               {{-1, 2}, "-0.01"},
               {{7, 0}, "7"},
               {{-120, 4}, "-0.0120"},
               {{0, 4}, "0.0000"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.d.ToString(), c.text);
    EXPECT_EQ(Decimal::Parse(c.text), c.d) << c.text;
  }
  // Dropping digits rounds half away from zero.
  EXPECT_EQ(Decimal({125, 3}).Rescaled(2).units, 13);
  EXPECT_EQ(Decimal({-125, 3}).Rescaled(2).units, -13);
  EXPECT_EQ(Decimal({124, 3}).Rescaled(2).units, 12);
  EXPECT_EQ(Decimal({5, 1}).Rescaled(3).units, 500);
  EXPECT_THROW(Decimal::Parse("12,5"), std::runtime_error);
  EXPECT_THROW(Decimal::Parse(""), std::runtime_error);
}

TEST(Value, ConversionsAndEquality) {
  // 1.50 equals 1.5 and the integer 3 equals 3.00, so scale does not affect equality.
  EXPECT_EQ(Value(Decimal{150, 2}), Value(Decimal{15, 1}));
  EXPECT_EQ(Value(3), Value(Decimal{300, 2}));
  EXPECT_EQ(Value("42").AsInt(), 42);
  EXPECT_EQ(Value().AsInt(-1), -1);
  EXPECT_EQ(Value().Display(), "<null>");
  EXPECT_EQ(Value(Date{2026, 1, 31}).AsString(), "2026-01-31");
  // 2026 is not a leap year, so the day before March 1 is February 28.
  EXPECT_EQ(Date::Parse("2026-03-01").AddDays(-1), (Date{2026, 2, 28}));
  EXPECT_THROW(Date::Parse("2026-02-30"), std::runtime_error);
  // A date cannot be read as an integer.
  EXPECT_THROW(Value(Date{2026, 1, 1}).AsInt(), std::runtime_error);
}

}  // namespace
}  // namespace devir::db
