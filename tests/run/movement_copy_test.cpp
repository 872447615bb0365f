// The movement run's copy of the closing company as a user meets it: killed in the middle, run
// out of disk space, and started on a company that an earlier version's killed copy left in
// backup mode. The closing company must come out as it was, with nothing half-made beside it.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/run_messages.h"
#include "engine/run_recovery.h"
#include "support/devir_process.h"
#include "support/run_devir.h"
#include "support/run_fixture.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPasswords = {"DEVIR_SOURCE_PASSWORD=SIFRE",
                                             "DEVIR_TARGET_PASSWORD=SIFRE"};

std::vector<std::string> MovementArgs(const std::string& integration) {
  return {"transfer",   "--source", "KAYNAK",          "--source-user", "DEVIR",
          "--new-code", "YENI",     "--date",          "2026-01-01",    "--integration",
          integration,  "--yes",    "--maintenance=no"};
}

bool Completed(const CommandResult& r) { return r.status == 0 || r.status == 1; }

// As it was: no backup state in the engine nor in its header, no delta file, and another
// attachment writes to it.
void ExpectSourceAsItWas(const std::string& source) {
  SCOPED_TRACE(source);
  EXPECT_FALSE(fs::exists(source + ".delta"));
  EXPECT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 0);
  EXPECT_EQ(Query(source, "SELECT COUNT(*) FROM RDB$FILES").AsInt(), 0);
  Execute(source, {"INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (901, 1, 'SONRA', 'Sonradan')"});
  EXPECT_EQ(Query(source, "SELECT COUNT(*) FROM GRUP WHERE ID = 901").AsInt(), 1);
  Execute(source, {"DELETE FROM GRUP WHERE ID = 901"});
}

class MovementCopyTest : public SmallCompanies {
 public:
  std::string newCompany = dir.File("YENI.fdb");
};

TEST_F(MovementCopyTest, KilledCopyLeavesTheSourceAsItWasAndTheNextRunCompletes) {
  {
    std::vector<std::string> env = kPasswords;
    env.push_back("DEVIR_TEST_PAUSE_AT=copying");
    DevirProcess run(MovementArgs(integration), env);
    ASSERT_TRUE(run.WaitForError("devir: paused at copying")) << run.Out() << run.Err();
    run.Kill();
  }
  ExpectSourceAsItWas(source);
  {
    db::Attachment att = db::Attachment::Open(source, ServerAccount());
    db::Transaction tr(att);
    EXPECT_FALSE(FindRunTraces(tr).backupMode);
    tr.Commit();
    att.Close();
  }

  // Started again as a user would: no refusal, no recovery; the left copy is replaced.
  const CommandResult again = RunDevir(MovementArgs(integration), kPasswords);
  ASSERT_TRUE(Completed(again)) << again.out << again.err;
  EXPECT_TRUE(fs::exists(newCompany));
  EXPECT_FALSE(fs::exists(PartialCopyName(newCompany)));
  ExpectSourceAsItWas(source);
}

// A tmpfs mounted for the length of a scope; Mounted() is false where mounting is not allowed.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, uint64_t bytes) : folder_(folder) {
    fs::create_directories(folder_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string error_;
};

TEST(MovementCopyDiskTest, FullDiskNamesTheCauseAndLeavesNothingHalfMade) {
  TempDir dir;
  const fs::path disk = dir.Path() / "disk";
  const std::string integration = dir.File("sarvum.fdb"), made = dir.File("KAYNAK.fdb");
  const std::string source = (disk / "KAYNAK.fdb").string();
  const std::string target = dir.File("HEDEF.fdb"), hidden = dir.File("gizli_firma.fdb");
  MakeSmallCompanies(integration, made, target, hidden);
  Execute(integration, {"UPDATE FIRMA SET PATH = ? WHERE KOD = 'KAYNAK'"}, {{source}});

  // Room for the company and a little more, not for its copy beside it.
  SmallDisk small(disk, fs::file_size(made) + (4u << 20));
  if (!small.Mounted())
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << small.Error()
                 << "); the full-disk case needs root";
  fs::copy_file(made, source);

  const CommandResult r = RunDevir(MovementArgs(integration), kPasswords);
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  // The real cause, naming the folder that is full.
  EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(disk.string()), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(disk / "YENI.fdb"));
  EXPECT_FALSE(fs::exists(disk / "YENI.fdb.partial"));
  ExpectSourceAsItWas(source);
  EXPECT_EQ(Query(integration, "SELECT COUNT(*) FROM FIRMA").AsInt(), 3);
}

// What a version that copied in backup mode left when killed inside "BEGIN BACKUP": the engine
// writes to a delta file (the header says so) while the mode's record in RDB$FILES, made by the
// killed transaction, never became permanent. The header flag and an empty delta (its first page,
// the allocation table, zeroed) are what the engine had written.
void LeaveInBackupModeAsAKilledCopyDid(const std::string& file) {
  std::fstream db(file, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[64];
  db.read(reinterpret_cast<char*>(header), sizeof header);
  const unsigned pageSize = header[16] | (header[17] << 8);
  const unsigned flags = (header[42] | (header[43] << 8)) | 0x0400;  // backup: stalled
  header[42] = static_cast<unsigned char>(flags & 0xFF);
  header[43] = static_cast<unsigned char>(flags >> 8);
  db.seekp(0);
  db.write(reinterpret_cast<const char*>(header), sizeof header);
  db.close();
  std::ofstream(file + ".delta", std::ios::binary) << std::string(pageSize, '\0');
}

TEST_F(MovementCopyTest, RecoverEndsTheBackupModeAnEarlierVersionLeft) {
  LeaveInBackupModeAsAKilledCopyDid(source);
  // The suite's users went on working: their writes went to the delta file.
  Execute(source, {"INSERT INTO GRUP (ID, TIP, KOD, ADI) VALUES (902, 1, 'DELTA', 'Deltada')"});
  ASSERT_EQ(Query(source, "SELECT MON$BACKUP_STATE FROM MON$DATABASE").AsInt(), 1);

  const CommandResult refused = RunDevir(MovementArgs(integration), kPasswords);
  EXPECT_EQ(refused.status, 4) << refused.err;
  const auto commands = PrintedRecoverCommands(refused.err);
  ASSERT_EQ(commands.size(), 1u) << refused.err;
  const CommandResult recovered = RunDevir(commands[0], kPasswords);
  ASSERT_EQ(recovered.status, 0) << recovered.out << recovered.err;

  EXPECT_FALSE(fs::exists(source + ".delta"));
  EXPECT_EQ(Query(source, "SELECT COUNT(*) FROM GRUP WHERE ID = 902").AsInt(), 1);
  Execute(source, {"DELETE FROM GRUP WHERE ID = 902"});
  ExpectSourceAsItWas(source);
  const CommandResult again = RunDevir(MovementArgs(integration), kPasswords);
  EXPECT_TRUE(Completed(again)) << again.out << again.err;
}

}  // namespace
}  // namespace devir::test
