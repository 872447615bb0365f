#include <gtest/gtest.h>

#include "shell/company_selection.h"

namespace devir {
namespace {

TEST(ValidateTransferDate, FirstDayOfTheTypedMonth) {
  struct Case {
    const char* typed;
    db::Date expected;
  };
  const Case cases[] = {
      {"15.03.2026", {2026, 3, 1}},   {"01.03.2026", {2026, 3, 1}}, {"31/12/2025", {2025, 12, 1}},
      {"2026-02-28", {2026, 2, 1}},   {"29.02.2024", {2024, 2, 1}}, {"1.3.2026", {2026, 3, 1}},
      {" 15.03.2026 ", {2026, 3, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateTransferDate(c.typed), std::optional<db::Date>(c.expected)) << c.typed;
}

// No text that is not a whole, existing date becomes one: the run would go on with a date the
// user never chose.
TEST(ValidateTransferDate, TextThatIsNoDateStaysInvalid) {
  for (const char* typed :
       {"31.02.2026", "29.02.2026", "32.01.2026",  "15.13.2026",  "00.03.2026", "15.00.2026",
        "1.1.26",     "15.03.026",  "15.03.20261", "15.03",       "15.03.",     "15.03/2026",
        "2026-3-1x",  "",           "bugün",       "15.03.2026x", "15..2026",   "-1.03.2026",
        "15.03.0000", "+1.03.2026"})
    EXPECT_EQ(ValidateTransferDate(typed), std::nullopt) << typed;
}

// A movement run's date more than a year from the day after the source's period is asked about.
TEST(FarFromNextPeriod, MoreThanAYearFromTheDayAfterTheSourcesPeriod) {
  const db::Date today{2026, 5, 20};
  struct Case {
    db::Date date;
    std::optional<db::Date> sourceStart;
    bool far;
  };
  const Case cases[] = {
      {{2026, 1, 1}, db::Date{2025, 1, 1}, false},
      {{2026, 7, 1}, db::Date{2025, 1, 1}, false},
      {{2027, 1, 1}, db::Date{2025, 1, 1}, false},
      {{2025, 2, 1}, db::Date{2025, 1, 1}, false},
      {{2027, 2, 1}, db::Date{2025, 1, 1}, true},
      {{2031, 3, 1}, db::Date{2025, 1, 1}, true},
      {{9999, 12, 1}, db::Date{2025, 1, 1}, true},
      {{2024, 12, 1}, db::Date{2025, 1, 1}, true},
      {{2026, 10, 1}, db::Date{2025, 7, 15}, false},  // a period from the middle of a year
      {{2027, 5, 1}, std::nullopt, false},            // unknown start: from this month
      {{2027, 6, 1}, std::nullopt, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FarFromNextPeriod(c.date, c.sourceStart, today), c.far) << c.date.ToString();
  EXPECT_EQ(NextPeriodStart(db::Date{2025, 7, 15}, today), (db::Date{2026, 7, 1}));
  EXPECT_EQ(NextPeriodStart(std::nullopt, today), (db::Date{2026, 5, 1}));
}

TEST(TransferRight, Name) { EXPECT_EQ(TransferRightName(), "15_0_0S"); }

}  // namespace
}  // namespace devir
