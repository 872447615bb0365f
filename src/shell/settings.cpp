#include "shell/settings.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

bool SixAsciiLetters(const std::string& word) {
  if (word.size() != 6) return false;
  for (const char c : word)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

void Settings::ReadFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error(path + ": a folder, not a settings file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the settings file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error(path + ": cannot read the settings file");
  ReadText(text.str(), path);
  settingsFile = path;
}

void Settings::ReadText(std::string_view text, const std::string& path) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A byte-order mark an editor put in front of the first key.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // A comment is a line starting with "#", or "#" after a blank; a "#" inside a value (a
    // password "ab#cd") belongs to the value.
    for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1))
      if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t') {
        line.erase(hash);
        break;
      }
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
  if (!file.empty()) {
    // A file named on purpose must be there: without it the defaults would send the program to
    // another computer's company list.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
      throw std::runtime_error("DEVIR_SETTINGS names " + file + ", which does not exist");
    s.ReadFile(file);
  } else if (const char* home = std::getenv("HOME")) {
    file = std::string(home) + "/.config/devir/devir.conf";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) s.ReadFile(file);
  }
  FromEnv("DEVIR_SERVER_USER", s.serverUser);
  FromEnv("DEVIR_SERVER_PASSWORD", s.serverPassword);
  FromEnv("DEVIR_SUITE_KEY_WORD", s.suiteKeyWord);
  FromEnv("DEVIR_INTEGRATION_DB", s.integrationDatabase);
  std::string buffers;
  FromEnv("DEVIR_PAGE_BUFFERS", buffers);
  if (!buffers.empty()) s.pageBuffers = PageCount(buffers, "DEVIR_PAGE_BUFFERS");
  // The word is part of a key: the message does not repeat it.
  if (!SixAsciiLetters(s.suiteKeyWord))
    throw std::runtime_error("suite_key_word must be six ASCII letters (A-Z, a-z)");
  return s;
}

const Settings& CurrentSettings() {
  static const Settings loaded = Settings::Load();
  return loaded;
}

}  // namespace devir
