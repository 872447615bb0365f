// A stop for tests of interrupted runs: when the environment variable DEVIR_TEST_PAUSE_AT names
// `point`, the process says so on standard error ("devir: paused at <point>") and waits there
// until it is killed. Without the variable nothing happens.
#pragma once

#include <string_view>

namespace devir {

inline constexpr std::string_view kPauseAfterPreparation = "prepared";
inline constexpr std::string_view kPauseBeforeFinishing = "finishing";

void PauseForTestsAt(std::string_view point);

}  // namespace devir
