#include "shell/settings.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace devir {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

void FromEnv(const char* name, std::string& value) {
  if (const char* v = std::getenv(name); v != nullptr && *v != '\0') value = v;
}

// A page count between 0 and the engine's limit; `where` names the file line or variable.
int PageCount(const std::string& value, const std::string& where) {
  constexpr int kMost = std::numeric_limits<int>::max() / 8192;  // 2 GiB of 8 KiB pages
  int n = -1;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc{} || end != value.data() + value.size() || n < 0 || n > kMost)
    throw std::runtime_error(where + ": page_buffers must be a whole number of pages from 0 to " +
                             std::to_string(kMost) + ", got '" + value + "'");
  return n;
}

}  // namespace

void Settings::ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return;
  settingsFile = path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos)
      throw std::runtime_error(path + ":" + std::to_string(number) + ": expected key = value");
    const std::string key = Trim(line.substr(0, eq));
    const std::string value = Trim(line.substr(eq + 1));
    if (key == "server_user")
      serverUser = value;
    else if (key == "server_password")
      serverPassword = value;
    else if (key == "suite_key_word")
      suiteKeyWord = value;
    else if (key == "integration_database")
      integrationDatabase = value;
    else if (key == "page_buffers")
      pageBuffers = PageCount(value, path + ":" + std::to_string(number));
    else
      throw std::runtime_error(path + ":" + std::to_string(number) + ": unknown setting '" + key +
                               "'");
  }
}

Settings Settings::Load() {
  Settings s;
  std::string file;
  FromEnv("DEVIR_SETTINGS", file);
  if (file.empty()) {
    if (const char* home = std::getenv("HOME"))
      file = std::string(home) + "/.config/devir/devir.conf";
  }
  if (!file.empty()) s.ReadFile(file);
  FromEnv("DEVIR_SERVER_USER", s.serverUser);
  FromEnv("DEVIR_SERVER_PASSWORD", s.serverPassword);
  FromEnv("DEVIR_SUITE_KEY_WORD", s.suiteKeyWord);
  FromEnv("DEVIR_INTEGRATION_DB", s.integrationDatabase);
  std::string buffers;
  FromEnv("DEVIR_PAGE_BUFFERS", buffers);
  if (!buffers.empty()) s.pageBuffers = PageCount(buffers, "DEVIR_PAGE_BUFFERS");
  if (s.suiteKeyWord.size() != 6)
    throw std::runtime_error("suite_key_word must be six ASCII letters, got '" + s.suiteKeyWord +
                             "'");
  return s;
}

const Settings& CurrentSettings() {
  static const Settings loaded = Settings::Load();
  return loaded;
}

}  // namespace devir
