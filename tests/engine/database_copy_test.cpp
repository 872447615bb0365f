// The movement run's file copy: taken only while no engine has the source open, which stays
// closed to every engine until the copy is done; the source is only read, and a failed copy
// leaves no file.
#include "engine/database_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "engine/exclusive_use.h"
#include "shell/server_account.h"
#include "support/run_fixture.h"
#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kInsertCompany = "INSERT INTO FIRMA (ID, KOD) VALUES (?, ?)";

TEST(DatabaseCopyTest, CopyHoldsTheDatabaseAndNoEngineOpensTheSourceMeanwhile) {
  TempDir dir;
  const std::string source = dir.File("source.fdb"), copy = dir.File("copy.fdb");
  CopyTemplate("company.fdb", source);
  Execute(source, {kInsertCompany}, {{1, "ONCE"}});

  int calls = 0;
  uint64_t lastDone = 0, size = 0;
  std::vector<std::string> warnings;
  CopyDatabaseFile(
      source, copy,
      [&](uint64_t done, uint64_t total) {
        if (calls++ == 0) {
          EXPECT_TRUE(HeldByAnotherProcess(source));  // nobody can write to it
        }
        lastDone = done;
        size = total;
      },
      warnings);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_GT(calls, 0);
  EXPECT_EQ(lastDone, size);

  // The copy is a database of its own that takes writes; the source is open to others again.
  Execute(copy, {kInsertCompany}, {{9, "YENI"}});
  EXPECT_EQ(Query(copy, "SELECT LIST(KOD) FROM (SELECT KOD FROM FIRMA ORDER BY ID)").AsString(),
            "ONCE,YENI");
  Execute(source, {kInsertCompany}, {{2, "SONRA"}});
  EXPECT_EQ(Query(source, "SELECT COUNT(*) FROM FIRMA").AsInt(), 2);
  EXPECT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
  EXPECT_FALSE(fs::exists(source + ".delta"));
  EXPECT_EQ(fs::status(copy).permissions(), fs::status(source).permissions());
}

// Sources that are not copied: nothing is written beside them and they stay as they were.
TEST(DatabaseCopyTest, RefusedSourcesLeaveNoCopy) {
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> prepare;
    std::string expected;  // in the error
  };
  const std::vector<Case> cases = {
      {"open in an engine", [](const std::string&) {}, "open in a database engine"},
      {"in backup mode",
       [](const std::string& file) {
         std::fstream db(file, std::ios::in | std::ios::out | std::ios::binary);
         db.seekp(43);
         db.put(static_cast<char>(0x04));  // header flags 0x0400: changes go to a delta file
       },
       "backup mode"},
      {"not a database",
       [](const std::string& file) { std::ofstream(file) << std::string(100, 'x'); },
       "not a Firebird 3 database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.File("source.fdb"), copy = dir.File("copy.fdb");
    CopyTemplate("company.fdb", source);
    c.prepare(source);
    std::optional<db::Attachment> open;
    if (c.expected == "open in a database engine")
      open.emplace(db::Attachment::Open(source, ServerAccount()));
    const std::string before = FileBytes(source);

    std::vector<std::string> warnings;
    try {
      CopyDatabaseFile(source, copy, {}, warnings);
      ADD_FAILURE() << "copied";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_EQ(dynamic_cast<const SourceInUse*>(&e) != nullptr, open.has_value());
    }
    EXPECT_FALSE(fs::exists(copy));
    if (open)
      open->Close();  // its detach writes the header
    else
      EXPECT_TRUE(FileBytes(source) == before);
  }
}

TEST(DatabaseCopyTest, FailedCopyLeavesNoFileAndAnExistingOneAlone) {
  TempDir dir;
  const std::string source = dir.File("source.fdb"), copy = dir.File("copy.fdb");
  CopyTemplate("company.fdb", source);

  std::vector<std::string> warnings;
  EXPECT_THROW(CopyDatabaseFile(
                   source, copy, [](uint64_t, uint64_t) { throw std::runtime_error("durduruldu"); },
                   warnings),
               std::runtime_error);
  EXPECT_EQ(warnings, std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(copy));
  Execute(source, {kInsertCompany}, {{1, "SONRA"}});  // the source is free again

  // A file already there is another's: neither written over nor removed.
  std::ofstream(copy) << "baskasinin";
  try {
    CopyDatabaseFile(source, copy, {}, warnings);
    ADD_FAILURE() << "copied over an existing file";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(copy), std::string::npos) << e.what();
  }
  EXPECT_EQ(FileBytes(copy), "baskasinin");
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

}  // namespace
}  // namespace devir::test
