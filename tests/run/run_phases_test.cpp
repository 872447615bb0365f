// Steps the movement run does itself: the instalments whose invoice or current-account voucher
// did not come over are deleted from the target, each deletion counted as a step.
#include "run/run_phases.h"

#include <gtest/gtest.h>

#include "engine/run_messages.h"
#include "support/engine_fixture.h"

namespace devir::test {
namespace {

class OrphanedInstalmentsTest : public EngineTest {};

TEST_F(OrphanedInstalmentsTest, GoWhenTheirVoucherIsGone) {
  Target().Execute("INSERT INTO FATURA (ID) VALUES (10)");
  Target().Execute("INSERT INTO CARI_FIS (ID) VALUES (20)");
  const char* insert =
      "INSERT INTO ODEMETAHSILAT (ID, TAKSITNO, FISID, OWN_BOLUMID, BA, TUTAR) "
      "VALUES (?, ?, ?, ?, 0, 100)";
  // ID, instalment number, voucher, owner section
  const std::vector<std::vector<db::Value>> items = {
      {1, 1, 10, 12700},   // its invoice is there
      {2, 1, 11, 12700},   // its invoice is gone
      {3, -1, 11, 12700},  // not an instalment
      {4, 0, 21, 13100},   // its current-account voucher is gone
      {5, 0, 20, 13130},   // its cash voucher is there
      {6, 2, 99, 13160},   // its bank voucher is gone
      {7, 2, -1, 12700},   // no voucher at all
      {8, 1, 11, 12600},   // a waybill's: not looked at
  };
  for (const auto& item : items) Target().Execute(insert, item);
  ctx.New.CommitRetaining();
  ctx.StepCounter = 4;

  DeleteOrphanedInstalments(ctx);

  EXPECT_EQ(QueryRows(Target(), "SELECT ID FROM ODEMETAHSILAT ORDER BY ID"),
            (std::vector<std::string>{"1", "3", "5", "7", "8"}));
  EXPECT_EQ(ctx.StepCounter, 6);
  std::vector<std::string> parts;
  for (const ProgressState& s : progress.shown)
    if (parts.empty() || parts.back() != s.part) parts.push_back(s.part);
  EXPECT_EQ(parts, (std::vector<std::string>{
                       std::string(run_text::kInvoiceInstalmentsLabel) + " siliniyor..",
                       std::string(run_text::kCariInstalmentsLabel) + " siliniyor.."}));
  EXPECT_EQ(Count(Target(), "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1"), 0);
}

}  // namespace
}  // namespace devir::test
