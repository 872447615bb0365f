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

TEST(TransferRight, Name) { EXPECT_EQ(TransferRightName(), "15_0_0S"); }

}  // namespace
}  // namespace devir
