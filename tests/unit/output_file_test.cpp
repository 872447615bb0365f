// A file written for the user is written whole or not at all: a write the system refuses half-way
// (a file size limit standing in for a full disk) or a place the file cannot take leaves what
// stood there before and no other file.
#include "shell/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_db.h"

namespace devir::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Holds the file size limit of this process at `bytes` (with SIGXFSZ ignored, so that a write
// past it fails instead of ending the process) until it goes out of scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }

 private:
  rlimit saved_{};
  sighandler_t savedSignal_ = SIG_DFL;
};

TEST(WriteWholeFile, WritesOrLeavesWhatStoodThere) {
  TempDir dir;
  const std::string file = dir.File("rapor.txt");
  WriteWholeFile(file, "ilk\n");
  EXPECT_EQ(Read(file), "ilk\n");
  WriteWholeFile(file, "ikinci\n");
  EXPECT_EQ(Read(file), "ikinci\n");

  const std::string longer(64 * 1024, 'x');
  try {
    const FileSizeLimit limit(1024);
    WriteWholeFile(file, longer);
    ADD_FAILURE() << "a write past the limit went through";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
  }
  EXPECT_EQ(Read(file), "ikinci\n");
  EXPECT_EQ(Files(dir), std::vector<std::string>{"rapor.txt"});

  // A folder where the file would go, and a folder that is not there.
  fs::create_directories(dir.File("klasor/icinde"));
  EXPECT_THROW(WriteWholeFile(dir.File("klasor"), "metin"), std::runtime_error);
  EXPECT_TRUE(fs::is_directory(dir.File("klasor")));
  EXPECT_THROW(WriteWholeFile(dir.File("yok/rapor.txt"), "metin"), std::runtime_error);
  EXPECT_EQ(Files(dir), (std::vector<std::string>{"klasor", "rapor.txt"}));
}

}  // namespace
}  // namespace devir::test
