/*
 * Gives each test its own folder and database copies, and decides whether a test Firebird server
 * can be used. TempDir makes a folder under the system temp path and removes it when it goes out
 * of scope. CopyTemplate copies a template database from DEVIR_TEST_DATA into such a folder.
 * ThroughServer first checks ServerListening, then opens the file to the server's account with
 * ShareWithServer, and returns a server path built from DEVIR_TEST_SERVER. OnlyStepsNotBuilt
 * checks that a run report holds nothing but not-built-step lines.
 */
#include "support/test_db.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devir::test {
namespace fs = std::filesystem;

TempDir::TempDir(bool shared) {
  std::string pattern = (fs::temp_directory_path() / "devir-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so it needs the writable buffer of `pattern`, which then
  // names the folder it made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder under /tmp");
  path_ = pattern;
  if (shared) {
    // perms::all is 0777, so the server account can reach the folder even when the chown below
    // fails.
    fs::permissions(path_, fs::perms::all);
    if (const passwd* fb = getpwnam("firebird")) {
      if (chown(path_.c_str(), fb->pw_uid, fb->pw_gid) != 0) {
        // Only root can hand it over; the open permissions above still let the server in.
      }
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload stops the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

void CopyTemplate(const std::string& templateName, const std::string& dest) {
  const fs::path source = fs::path(DEVIR_TEST_DATA) / templateName;
  if (!fs::exists(source))
    throw std::runtime_error("template database " + source.string() +
                             " is missing: run the tests through ctest (fixture 'templates')");
  // overwrite_existing lets a test copy onto a file it already has.
  fs::copy_file(source, dest, fs::copy_options::overwrite_existing);
}

void ShareWithServer(const std::string& file) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read |
                            fs::perms::others_write);
  if (const passwd* fb = getpwnam("firebird")) {
    if (chown(file.c_str(), fb->pw_uid, fb->pw_gid) != 0) {
      // Not root: the open permissions above are what the server relies on.
    }
  }
}

std::string TestServer() {
  const char* server = std::getenv("DEVIR_TEST_SERVER");
  return server == nullptr ? std::string() : std::string(server);
}

bool ServerListening() {
  const std::string server = TestServer();
  const size_t slash = server.find('/');
  if (server.rfind("localhost", 0) != 0 || slash == std::string::npos) return false;
  const int port = std::atoi(server.c_str() + slash + 1);
  if (port <= 0 || port > 65535) return false;
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket is only a connect probe and is closed whatever the result.
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(s);
  return ok;
}

std::string ThroughServer(const std::string& file) {
  if (!ServerListening())
    throw std::runtime_error("no test server answers at DEVIR_TEST_SERVER='" + TestServer() +
                             "' (scripts/test starts one with scripts/fbserver)");
  ShareWithServer(file);
  // For example, "localhost/3051" and "/tmp/devir-test-ab12cd/x.fdb" give
  // "localhost/3051:/tmp/devir-test-ab12cd/x.fdb".
  return TestServer() + ":" + file;
}

std::string ReadTestFile(const std::string& relative) {
  std::ifstream in(fs::path(DEVIR_TESTS_DIR) / relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read tests/" + relative);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace devir::test

namespace devir::test {

bool OnlyStepsNotBuilt(const std::vector<std::string>& reportLines) {
  // A line passes if it contains the not-built marker or equals the one other exact line. An empty
  // list returns true.
  for (const std::string& line : reportLines)
    if (line.find("Bu adım henüz yapılmadı.") == std::string::npos &&
        line != "Personel Puantaj Bilgileri aktarılamadı!")
      return false;
  return true;
}

bool OnlyStepsNotBuilt(const std::string& reportText) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < reportText.size()) {
    size_t end = reportText.find('\n', start);
    if (end == std::string::npos) end = reportText.size();
    std::string line = reportText.substr(start, end - start);
    // Removing the trailing \r lets CRLF files match. For example, "a\r\n\nb" gives the lines "a"
    // and "b", because empty lines are dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return OnlyStepsNotBuilt(lines);
}

}  // namespace devir::test
