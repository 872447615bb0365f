// The suite's database maintenance program "Bakim.Exe", offered at the end of a run when it lies
// in the program's own folder. It is started from that folder with the company code, the user and
// the password as its three arguments (passed directly, never through a shell), and the run waits
// for it; its exit code is not used. It does not inherit the password variables of the run.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace devir {

inline constexpr std::string_view kMaintenanceProgramName = "Bakim.Exe";

// Environment variables the program does not inherit: the passwords of the run's sign-ins.
inline constexpr std::string_view kWithheldVariables[] = {
    "DEVIR_SOURCE_PASSWORD", "DEVIR_TARGET_PASSWORD", "DEVIR_PASSWORD"};

// The program in `folder`, or an empty path when it is not there.
std::filesystem::path FindMaintenanceProgram(const std::filesystem::path& folder);

// Starts `program` in its folder and waits until it ends or `keepWaiting` (called between looks,
// a few times a second: a window processes its events there) returns false. Throws
// std::runtime_error when it cannot be started.
void RunMaintenanceProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments,
                           const std::function<bool()>& keepWaiting);

}  // namespace devir
