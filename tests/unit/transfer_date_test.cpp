#include <gtest/gtest.h>

#include "shell/company_selection.h"

namespace devir {
namespace {

TEST(ValidateTransferDate, FirstDayOfTheTypedMonthElseOfToday) {
  const db::Date today{2026, 5, 20};
  struct Case {
    const char* typed;
    db::Date expected;
  };
  const Case cases[] = {
      {"15.03.2026", {2026, 3, 1}}, {"01.03.2026", {2026, 3, 1}}, {"31/12/2025", {2025, 12, 1}},
      {"2026-02-28", {2026, 2, 1}}, {"29.02.2024", {2024, 2, 1}}, {"29.02.2026", {2026, 5, 1}},
      {"32.01.2026", {2026, 5, 1}}, {"15.13.2026", {2026, 5, 1}}, {"15.03/2026", {2026, 5, 1}},
      {"", {2026, 5, 1}},           {"bugün", {2026, 5, 1}},      {"15.03.2026x", {2026, 5, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ValidateTransferDate(c.typed, today), c.expected) << c.typed;
}

TEST(TransferRight, Name) { EXPECT_EQ(TransferRightName(), "15_0_0S"); }

}  // namespace
}  // namespace devir
