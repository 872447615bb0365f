/*
 * Checks how a database place written as server-and-path text becomes the names the program uses:
 * the integration database name built from the program's own path, the server part of a path, a
 * file-system path for this or another computer, and a native local path. The tests also cover the
 * path chosen on a host described by HostEnvironment callbacks. ClassifyWindowsVersion maps a
 * version record to a small number. The ResolveServerPath tests show that a number of 7 keeps a
 * server path, while 6, and no record at all, let a path on this computer's own server become its
 * local path.
 */
#include "shell/server_path.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace devir {
namespace {

constexpr const char* kPlace = "c:\\zarn\\qvtdata\\sarvum.fdb";

// The server comes from a UNC program path or from one in the server:drive:path form. A local or
// POSIX program path falls back to the computer name passed in, PC1. A place that already begins
// with a server, or a POSIX path, is returned as given.
TEST(IntegrationDatabaseName, ServerFromProgramPathElseThisComputer) {
  struct Case {
    const char* program;
    const char* place;
    const char* expected;
  };
  const Case cases[] = {
      {"\\\\SRV\\APPS\\DEVIR.EXE", kPlace, "SRV:c:\\zarn\\qvtdata\\sarvum.fdb"},
      {"C:\\APPS\\DEVIR.EXE", kPlace, "PC1:c:\\zarn\\qvtdata\\sarvum.fdb"},
      {"SRV2:C:\\APPS\\DEVIR.EXE", kPlace, "SRV2:c:\\zarn\\qvtdata\\sarvum.fdb"},
      {"/usr/bin/devir", kPlace, "PC1:c:\\zarn\\qvtdata\\sarvum.fdb"},
      // A place that already says where it is.
      {"\\\\SRV\\APPS\\DEVIR.EXE", "/var/lib/devir/sarvum.fdb", "/var/lib/devir/sarvum.fdb"},
      {"C:\\APPS\\DEVIR.EXE", "DBHOST:/data/sarvum.fdb", "DBHOST:/data/sarvum.fdb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntegrationDatabaseName(c.program, "PC1", c.place), c.expected) << c.program;
}

// In the colon form only a server followed by a drive letter counts, so SRV:/data/x.fdb yields no
// server. A UNC prefix with no share still yields SRV.
TEST(ServerNameFromPath, UncThenTwoColonsElseNothing) {
  EXPECT_EQ(ServerNameFromPath("\\\\SRV\\APPS\\DEVIR.EXE"), "SRV");
  EXPECT_EQ(ServerNameFromPath("\\\\SRV"), "SRV");
  EXPECT_EQ(ServerNameFromPath("SRV:C:\\DATA\\X.FDB"), "SRV");
  EXPECT_EQ(ServerNameFromPath("C:\\DATA\\X.FDB"), "");
  EXPECT_EQ(ServerNameFromPath("SRV:/data/x.fdb"), "");
}

TEST(ToFileSystemPath, ShareForOtherComputersLocalPathForThisOne) {
  struct Case {
    const char* path;
    const char* computer;
    const char* expected;
  };
  const Case cases[] = {
      {"SRV:C:\\DATA\\X.FDB", "PC1", "\\\\SRV\\C\\DATA\\X.FDB"},
      {"SRV:C:\\DATA\\X.FDB", "SRV", "C:\\DATA\\X.FDB"},
      {"srv:C:\\DATA\\X.FDB", "SRV", "C:\\DATA\\X.FDB"},
      {"127.0.0.1:C:\\DATA\\X.FDB", "PC1", "C:\\DATA\\X.FDB"},
      {"C:\\DATA\\X.FDB", "PC1", "C:\\DATA\\X.FDB"},
      {"SRV:/data/x.fdb", "PC1", "SRV:/data/x.fdb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToFileSystemPath(c.path, c.computer), c.expected) << c.path << " on " << c.computer;
}

TEST(NativeDatabasePath, LocalHostsDropTheirNameOthersAreRefused) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"pc1:/data/x.fdb", "/data/x.fdb"},
      {"localhost:/data/x.fdb", "/data/x.fdb"},
      {"127.0.0.1:/data/x.fdb", "/data/x.fdb"},
      {"/data/x.fdb", "/data/x.fdb"},
      {"/data/odd:name.fdb", "/data/odd:name.fdb"},
      {"x.fdb", "x.fdb"},
      // A server named with its port or service.
      {"localhost/3064:/data/x.fdb", "/data/x.fdb"},
      {"127.0.0.1/3050:/data/x.fdb", "/data/x.fdb"},
      {"pc1/gds_db:/data/x.fdb", "/data/x.fdb"},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeDatabasePath(c.path, "PC1"), c.expected) << c.path;

  // Any other server, with or without a port, throws a runtime_error whose message names that
  // server.
  for (const char* elsewhere : {"SRV:/data/x.fdb", "SRV/3050:/data/x.fdb"}) {
    try {
      NativeDatabasePath(elsewhere, "PC1");
      ADD_FAILURE() << elsewhere << ": a database on another computer has no local file";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("SRV"), std::string::npos) << e.what();
    }
  }
}

// On the 9x platform, 4.10 gives 2 with the service text " A " but 1 with "A" or none. An unlisted
// 9x minor such as 4.50 gives -1, as do NT 5.2, NT 10.0, Win32s and a missing record.
TEST(ClassifyWindowsVersion, Table) {
  using P = WindowsVersionRecord::Platform;
  struct Case {
    P platform;
    unsigned major, minor;
    const char* service;
    int expected;
  };
  const Case cases[] = {
      {P::kWindows9x, 4, 0, "", 0},   {P::kWindows9x, 4, 10, " A ", 2},
      {P::kWindows9x, 4, 10, "A", 1}, {P::kWindows9x, 4, 10, "", 1},
      {P::kWindows9x, 4, 90, "", 3},  {P::kWindows9x, 4, 50, "", -1},
      {P::kNt, 3, 51, "", 4},         {P::kNt, 4, 0, "", 4},
      {P::kNt, 5, 0, "", 5},          {P::kNt, 5, 1, "", 6},
      {P::kNt, 5, 2, "", -1},         {P::kNt, 6, 0, "", 7},
      {P::kNt, 6, 1, "", 8},          {P::kNt, 10, 0, "", -1},
      {P::kWin32s, 4, 0, "", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyWindowsVersion(WindowsVersionRecord{c.platform, c.major, c.minor, c.service}),
              c.expected)
        << c.major << "." << c.minor << " '" << c.service << "'";
  EXPECT_EQ(ClassifyWindowsVersion(std::nullopt), -1);
}

// A host where SRV is this computer, OTHER another one, and only C:\DATA\X.FDB exists.
class ResolveServerPathTest : public ::testing::Test {
 protected:
  // SRV and LOOP resolve to addresses listed in ownAddresses, OTHER to one that is not, and any
  // other name to nothing. Every name looked up is appended to resolved, so tests can count the
  // lookups.
  HostEnvironment host{
      .computerName = [] { return std::string("SRV"); },
      .resolveIPv4 = [this](const std::string& name) -> std::optional<std::string> {
        resolved.push_back(name);
        if (name == "SRV") return "10.0.0.5";
        if (name == "LOOP") return "127.0.0.1";
        if (name == "OTHER") return "10.0.0.9";
        return std::nullopt;
      },
      .ownAddresses =
          [] {
            return std::vector<std::string>{"127.0.0.1", "10.0.0.5"};
          },
      .fileExists = [](const std::string& path) { return path == "C:\\DATA\\X.FDB"; },
      .windowsVersion = [this] { return version; },
  };
  std::optional<WindowsVersionRecord> version;  // none: classified -1, below 7
  std::vector<std::string> resolved;
};

// A server that is one of this computer's addresses and holds the file is dropped from the path. A
// missing file, a foreign server or an unresolvable one keeps the whole path. Each of the five
// paths with a server part is looked up once; the bare drive path is not.
TEST_F(ResolveServerPathTest, OwnServerWithTheFileConnectsDirectly) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"SRV:C:\\DATA\\X.FDB", "C:\\DATA\\X.FDB"},
      {"LOOP:C:\\DATA\\X.FDB", "C:\\DATA\\X.FDB"},
      {"SRV:C:\\DATA\\MISSING.FDB", "SRV:C:\\DATA\\MISSING.FDB"},
      {"OTHER:C:\\DATA\\X.FDB", "OTHER:C:\\DATA\\X.FDB"},
      {"UNKNOWN:C:\\DATA\\X.FDB", "UNKNOWN:C:\\DATA\\X.FDB"},
      {"C:\\DATA\\X.FDB", "C:\\DATA\\X.FDB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveServerPath(c.path, host), c.expected) << c.path;
  EXPECT_EQ(resolved.size(), 5u) << "a path with one colon is not resolved";
}

// Changing version between calls changes the result for the same path: classification 7 keeps the
// server prefix and 6 drops it.
TEST_F(ResolveServerPathTest, NewerSystemsKeepThePath) {
  version = WindowsVersionRecord{WindowsVersionRecord::Platform::kNt, 6, 0, ""};  // 7
  EXPECT_EQ(ResolveServerPath("SRV:C:\\DATA\\X.FDB", host), "SRV:C:\\DATA\\X.FDB");
  version = WindowsVersionRecord{WindowsVersionRecord::Platform::kNt, 5, 1, ""};  // 6
  EXPECT_EQ(ResolveServerPath("SRV:C:\\DATA\\X.FDB", host), "C:\\DATA\\X.FDB");
}

}  // namespace
}  // namespace devir
