#include "bench/machine.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace devir::bench {
namespace {

// The first line a command prints, without its end of line; "" when it fails.
std::string FirstLineOf(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::array<char, 256> buffer{};
  if (!std::fgets(buffer.data(), buffer.size(), pipe.get())) return {};
  std::string line = buffer.data();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The value after "key:" on the first line of a /proc file that starts with key.
std::string ProcValue(const char* file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

std::string SourceCommit() {
  const std::string git = std::string("git -C '") + DEVIR_SOURCE_DIR + "' ";
  std::string commit = FirstLineOf(git + "rev-parse --short HEAD 2>/dev/null");
  if (commit.empty()) return "unknown";
  // Tracked files that differ from HEAD make the measure one of the working tree.
  if (!FirstLineOf(git + "status --porcelain --untracked-files=no 2>/dev/null").empty())
    commit += "+changes";
  return commit;
}

}  // namespace

Machine DescribeMachine() {
  Machine m;
  m.processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  const std::string memory = ProcValue("/proc/meminfo", "MemTotal");
  m.memoryMiB = memory.empty() ? 0 : std::atoll(memory.c_str()) / 1024;
  m.cpuModel = ProcValue("/proc/cpuinfo", "model name");
  if (m.cpuModel.empty()) m.cpuModel = "unknown";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  m.date = date;
  m.commit = SourceCommit();
  return m;
}

double LoadAverage() {
  double load[1];
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace devir::bench
