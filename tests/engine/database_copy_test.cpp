// The movement run's file copy: the copy is the database as it stood when the copy began, also
// while another attachment writes to the source, and the source is back out of backup mode.
#include "engine/database_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "run_fixture.h"
#include "shell/server_account.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kInsertCompany = "INSERT INTO FIRMA (ID, KOD) VALUES (?, ?)";

TEST(DatabaseCopyTest, CopyHoldsWhatWasCommittedWhenItBegan) {
  TempDir dir;
  const std::string source = dir.File("source.fdb"), copy = dir.File("copy.fdb");
  CopyTemplate("company.fdb", source);
  db::Attachment writer = db::Attachment::Open(source, ServerAccount());
  {
    db::Transaction tr(writer);
    tr.Execute(kInsertCompany, {1, "ONCE"});
    tr.Commit();
  }
  db::Transaction pending(writer);  // still open when the copy begins
  pending.Execute(kInsertCompany, {2, "ACIK"});

  int calls = 0;
  uint64_t lastDone = 0, size = 0;
  std::vector<std::string> warnings;
  CopyDatabaseFile(
      source, source, copy,
      [&](uint64_t done, uint64_t total) {
        if (calls++ == 0) {  // another attachment writes while the file is being copied
          db::Transaction during(writer);
          during.Execute(kInsertCompany, {3, "SIRADA"});
          during.Commit();
        }
        lastDone = done;
        size = total;
      },
      warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  pending.Commit();

  EXPECT_GT(calls, 1);
  EXPECT_EQ(lastDone, size);
  db::Attachment copied = db::Attachment::Open(copy, ServerAccount());
  {
    db::Transaction tr(copied);
    const auto rows = db::QueryAll(tr, "SELECT KOD FROM FIRMA ORDER BY ID");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].AsString(), "ONCE");
    // The copy is a normal database that takes writes of its own.
    tr.Execute(kInsertCompany, {9, "YENI"});
    tr.Commit();
  }
  copied.Close();
  {
    db::Transaction tr(writer);
    EXPECT_EQ(tr.QueryValue("SELECT COUNT(*) FROM FIRMA").AsInt(), 3);
    EXPECT_EQ(tr.QueryValue("SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
  }
  writer.Close();
  EXPECT_FALSE(fs::exists(source + ".delta"));
  EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions());
}

TEST(DatabaseCopyTest, FailedCopyLeavesNoFileAndEndsTheBackupMode) {
  TempDir dir;
  const std::string source = dir.File("source.fdb"), copy = dir.File("copy.fdb");
  CopyTemplate("company.fdb", source);

  std::vector<std::string> warnings;
  EXPECT_THROW(CopyDatabaseFile(
                   source, source, copy,
                   [](uint64_t, uint64_t) { throw std::runtime_error("disk full"); }, warnings),
               std::runtime_error);
  EXPECT_EQ(warnings, std::vector<std::string>{});

  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
}

TEST(DatabaseCopyTest, MarkingAsNormalLeavesOtherFilesAlone) {
  TempDir dir;
  const std::string database = dir.File("normal.fdb"), text = dir.File("note.fdb");
  CopyTemplate("company.fdb", database);
  std::ofstream(text) << std::string(100, 'x');
  const std::string before = FileBytes(database);

  MarkCopyAsNormal(database);
  EXPECT_EQ(FileBytes(database), before);
  EXPECT_THROW(MarkCopyAsNormal(text), std::runtime_error);
  EXPECT_EQ(FileBytes(text), std::string(100, 'x'));
}

}  // namespace
}  // namespace devir::test
