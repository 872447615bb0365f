// What the engine's validation finds in a company after a process was killed while the engine
// wrote to it, and which of it is harmless. Garbage collection killed at each of its page writes
// may leave the deleted rows of committed transactions without their index entries, which the
// validation reports as an error until a sweep removes them; the rows themselves are whole. A
// page really damaged stays damaged after the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/kill_at_write.h"
#include "support/run_fixture.h"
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
void ReadAll(const std::string& file) { Query(file, "SELECT COUNT(*) FROM T_ATIK"); }

// 3000 rows more, committed: the engine takes pages from the free ones as it goes.
void AddRows(const std::string& file) {
  Execute(file, {"INSERT INTO T_ATIK (ID, KOD) SELECT ID + 30000, 'Y' || ID FROM T_ATIK",
                 "INSERT INTO T_ATIK (ID, KOD) SELECT ID + 60000, 'Z' || ID FROM T_ATIK"});
}

struct KilledWork {
  const char* name;
  DatabaseWork work;
  std::vector<int> rows;  // what the table may hold: before the work's commit, after it
};

class ValidationAfterAKill : public ::testing::TestWithParam<KilledWork> {};

// Killed at each page write of the work: whatever the validation finds is of the harmless kinds,
// and the table holds its rows alike read whole and through its index.
TEST_P(ValidationAfterAKill, FindsNothingButWhatAKillLeavesWithoutHarm) {
  TempDir dir;
  KillAtWrite kill(dir, WithGarbage, GetParam().work);
  ASSERT_GT(kill.Writes(), 0);
  int withFindings = 0;
  for (long n = 1; n <= kill.Writes(); ++n) {
    const std::string file = kill.KilledAt(n);
    if (file.empty()) break;
    SCOPED_TRACE("killed before page write " + std::to_string(n));
    const Validation v = ValidateAfterKill(file);
    if (!v.Whole()) ++withFindings;
    EXPECT_FALSE(v.Damaged()) << v.found << "after a sweep:\n" << v.afterSweep;
    const int rows = Query(file, "SELECT COUNT(*) FROM T_ATIK").AsInt();
    EXPECT_TRUE(std::count(GetParam().rows.begin(), GetParam().rows.end(), rows)) << rows;
    EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK WHERE KOD >= 'K'").AsInt(), rows);
    EXPECT_EQ(Query(file, "SELECT COUNT(*) FROM T_ATIK WHERE MOD(ID, 3) > 0").AsInt(), 0);
  }
  ::testing::Test::RecordProperty("killed copies with findings", withFindings);
}

INSTANTIATE_TEST_SUITE_P(Killed, ValidationAfterAKill,
                         ::testing::Values(KilledWork{"GarbageCollection", ReadAll, {kKept}},
                                           KilledWork{"Insertion", AddRows, {kKept, 4 * kKept}}),
                         [](const ::testing::TestParamInfo<KilledWork>& info) {
                           return std::string(info.param.name);
                         });

// An index root page overwritten with zeros: the validation finds it, and so it does after the
// sweep.
TEST(ValidationOfADamagedCompany, ADamagedPageStaysFoundAfterTheSweep) {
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

TEST(ValidationOfADamagedCompany, OnlyTheKindsAKillLeavesPassAsHarmless) {
  const std::string head = "Summary of validation errors\n\n";
  const struct {
    std::string summary;
    bool harmless;
  } cases[] = {
      {head + "\tNumber of database page warnings\t: 31\n", true},
      {head + "\tNumber of pointer page warnings\t: 3\n", true},
      {head + "\tNumber of index page warnings\t: 2\n", true},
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
