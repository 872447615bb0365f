// What the engine's validation finds in a company after a process was killed while the engine
// wrote to it, and which of it is harmless. Garbage collection killed at each of its page writes
// may leave the deleted rows of committed transactions without their index entries, which the
// validation reports as an error until a sweep removes them; the rows themselves are whole. A
// page really damaged stays damaged after the sweep.
#include <gtest/gtest.h>

#include <fstream>

#include "run_fixture.h"
#include "support/kill_at_write.h"
#include "support/validation.h"

namespace devir::test {
namespace {

constexpr int kKept = 1000;

// A table with an index: 3000 rows, of which the deletion of two in three is committed and waits
// for garbage collection.
void WithGarbage(const std::string& file) {
  Execute(file, {"CREATE TABLE T_ATIK (ID INTEGER NOT NULL, KOD VARCHAR(20))",
                 "CREATE INDEX T_ATIK_KOD ON T_ATIK (KOD)"});
  Execute(file, {"INSERT INTO T_ATIK (ID, KOD) WITH RECURSIVE N AS (SELECT 0 AS I FROM "
                 "RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 999) SELECT A.I * 1000 + "
                 "B.I, 'K' || (A.I * 1000 + B.I) FROM N A CROSS JOIN N B WHERE A.I < 3"});
  Execute(file, {"DELETE FROM T_ATIK WHERE MOD(ID, 3) > 0"});
}

// A reader that comes across the garbage collects it.
void ReadAll(const std::string& file) {
  EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK").AsInt(), kKept);
}

TEST(ValidationAfterAKill, KilledGarbageCollectionLeavesNothingASweepDoesNotRemove) {
  TempDir dir;
  KillAtWrite kill(dir, WithGarbage, ReadAll);
  ASSERT_GT(kill.Writes(), 0) << "the reader collected no garbage";
  int withFindings = 0;
  for (long n = 1; n <= kill.Writes(); ++n) {
    const std::string file = kill.KilledAt(n);
    if (file.empty()) break;
    SCOPED_TRACE("killed before page write " + std::to_string(n));
    const Validation v = ValidateAfterKill(file);
    if (!v.Whole()) ++withFindings;
    EXPECT_FALSE(v.Damaged()) << v.found << "after a sweep:\n" << v.afterSweep;
    // Every row kept, read as a whole and through the index.
    EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK").AsInt(), kKept);
    EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK WHERE KOD >= 'K'").AsInt(), kKept);
    EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK WHERE MOD(ID, 3) > 0").AsInt(), 0);
  }
  ::testing::Test::RecordProperty("killed copies with findings", withFindings);
}

// An index root page overwritten with zeros: the validation finds it, and so it does after the
// sweep.
TEST(ValidationAfterAKill, ADamagedPageStaysFoundAfterTheSweep) {
  TempDir dir;
  const std::string file = dir.File("damaged.fdb");
  CopyTemplate("company.fdb", file);
  WithGarbage(file);
  const int64_t page = Query(file,
                             "SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R ON "
                             "R.RDB$RELATION_ID = P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = "
                             "'T_ATIK' AND P.RDB$PAGE_TYPE = 6")
                           .AsInt64();
  const int64_t pageSize = Query(file, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").AsInt64();
  {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(page * pageSize);
    const std::string zeros(static_cast<size_t>(pageSize), '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  const Validation v = ValidateAfterKill(file);
  EXPECT_FALSE(v.Whole());
  EXPECT_TRUE(v.Damaged()) << v.found;
}

TEST(ValidationAfterAKill, OnlyTheKindsAKillLeavesPassAsHarmless) {
  const std::string head = "Summary of validation errors\n\n";
  const struct {
    std::string summary;
    bool harmless;
  } cases[] = {
      {head + "\tNumber of database page warnings\t: 31\n", true},
      {head + "\tNumber of pointer page warnings\t: 3\n", true},
      {head + "\tNumber of index page errors\t: 1\n\tNumber of pointer page warnings\t: 20\n",
       true},
      {head + "\tNumber of record level errors\t: 1\n", false},
      {head + "\tNumber of index page errors\t: 1\n\tNumber of data page errors\t: 2\n", false},
      {"gfix ended with 256", false},
  };
  for (const auto& c : cases) EXPECT_EQ(OnlyKindsAKillLeaves(c.summary), c.harmless) << c.summary;
}

}  // namespace
}  // namespace devir::test
