// A shared work dataset read in a loop while the loop's body calls other code.
#include "engine/work_query.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/engine_fixture.h"

namespace devir::test {
namespace {

constexpr const char* kThreeRows =
    "SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE UNION ALL "
    "SELECT 3 FROM RDB$DATABASE";

// Without the guard, a look-up in the loop's body on the same dataset would close the loop's
// cursor: the loop would end after its first row without a word.
TEST_F(EngineTest, ADatasetPreparedAgainWhileALoopReadsItThrowsInsteadOfEndingTheLoop) {
  WorkQuery& q = ctx.SourceCountQuery;
  q.Open(kThreeRows);
  int seen = 0;
  {
    const auto reading = q.Read();
    while (q.Next()) {
      ++seen;
      EXPECT_THROW(q.Execute("SELECT 0 FROM RDB$DATABASE"), std::logic_error);
      EXPECT_THROW(q.Open(kThreeRows), std::logic_error);
    }
  }
  EXPECT_EQ(seen, 3) << "the loop read every row";
  // Once the loop is done the dataset serves the next caller.
  EXPECT_EQ(q.Execute("SELECT 7 FROM RDB$DATABASE").at(0).AsInt(), 7);
}

TEST_F(EngineTest, OtherDatasetsServeTheLoopsBody) {
  WorkQuery& q = ctx.SourceCountQuery;
  q.Open(kThreeRows);
  int sum = 0;
  const auto reading = q.Read();
  while (q.Next())
    sum += ctx.SourceDetailQuery.Execute("SELECT 10 FROM RDB$DATABASE").at(0).AsInt();
  EXPECT_EQ(sum, 30);
}

}  // namespace
}  // namespace devir::test
