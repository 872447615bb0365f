// Commit points: a savepoint stands for a commit that only protects earlier work from a later
// rollback, and the transaction is committed every so many points.
#include "engine/commit_points.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace devir::test {
namespace {

class CommitPointsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db::RunScript(Target(), "CREATE TABLE T_NOKTA (N INTEGER);");
    Target().CommitRetaining();
  }
  void Insert(int n) {
    Target().Execute("INSERT INTO T_NOKTA VALUES (" + std::to_string(n) + ")");
    ctx.New.CountWritten("T_NOKTA");
  }
  // The rows the connection's tally holds as committed.
  int Tallied() {
    const auto& rows = ctx.New.CommittedRows();
    return rows.empty() ? 0 : rows.front().second;
  }
  int Seen() { return Count(Target(), "SELECT COUNT(*) FROM T_NOKTA"); }
  int Committed() { return CommittedCount(targetPath, "SELECT COUNT(*) FROM T_NOKTA"); }
};

TEST_F(CommitPointsTest, UndoGoesBackToTheLastPointAndEveryThirdPointCommits) {
  CommitPoints points(ctx.New, 3);
  Insert(1);
  points.Point();  // savepoint
  Insert(2);
  points.Point();  // savepoint
  Insert(3);
  points.Undo();
  EXPECT_TRUE(points.UndidToSavepoint());
  EXPECT_EQ(Seen(), 2);
  EXPECT_EQ(Committed(), 0);
  EXPECT_EQ(Tallied(), 0);
  Insert(4);
  points.Point();  // third point: committed
  EXPECT_EQ(Committed(), 3);
  EXPECT_EQ(Tallied(), 3);
  Insert(5);
  points.Undo();  // no savepoint since the commit: back to it
  EXPECT_FALSE(points.UndidToSavepoint());
  EXPECT_EQ(Seen(), 3);
  Insert(6);
  points.Point();
  points.Finish();
  EXPECT_EQ(Committed(), 4);
  EXPECT_EQ(Tallied(), 4);
}

TEST_F(CommitPointsTest, ACommitMadeElsewhereAfterThePointIsWhereUndoStops) {
  CommitPoints points(ctx.New, 100);
  Insert(1);
  points.Point();
  Insert(2);
  ctx.New.CommitRetaining();  // e.g. a committing ID draw
  Insert(3);
  points.Undo();
  EXPECT_FALSE(points.UndidToSavepoint());
  EXPECT_EQ(Seen(), 2);
  EXPECT_EQ(Committed(), 2);
  EXPECT_EQ(Tallied(), 2);
  // Rows written and then dropped with the attachment were never carried.
  Insert(4);
  ctx.New.Disconnect();
  EXPECT_EQ(Committed(), 2);
  EXPECT_EQ(Tallied(), 2);
}

}  // namespace
}  // namespace devir::test
