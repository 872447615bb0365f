// Where this program runs from: its path names the server the integration database lies on,
// and its folder is where the maintenance program is looked for.
#pragma once

#include <filesystem>
#include <string>

namespace devir::cli {

// The full path of the running program; "" when the system does not tell.
inline std::string ProgramPath() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace devir::cli
