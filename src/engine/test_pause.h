// Stops for tests of interrupted runs. A run passes named points from its checks to its
// clean-up; with DEVIR_TEST_PAUSE_AT naming a point, the process says so on standard error
// ("devir: paused at <point>") the first time it gets there and waits until it is killed or
// asked to stop (engine/run_stop.h). With DEVIR_TEST_PAUSE_TRACE naming a file, every point
// passed is added to it, one per line, so that a test learns the points of a run before it
// stops runs at each. Without either variable nothing happens.
#pragma once

#include <string_view>

namespace devir {

// Points of the run itself; the phases add theirs ("card:GRUP", "triggers-off:CSB_HAREKET_BI").
inline constexpr std::string_view kPauseChecked = "checked";  // every check passed
inline constexpr std::string_view kPauseRegistrationHeld = "registration-held";
inline constexpr std::string_view kPauseCopying = "copying";  // the source in backup mode
inline constexpr std::string_view kPauseCopied = "copied";
inline constexpr std::string_view kPauseLinkTable = "link-table";
inline constexpr std::string_view kPauseForcedWritesOff = "forced-writes-off";
inline constexpr std::string_view kPauseAfterPreparation = "prepared";
inline constexpr std::string_view kPauseBeforeFinishing = "finishing";
inline constexpr std::string_view kPauseMarked = "marked";  // a first cards run marked done
inline constexpr std::string_view kPauseFinished = "finished";
inline constexpr std::string_view kPauseForcedWritesOn = "forced-writes-on";
inline constexpr std::string_view kPauseCleanedUp = "cleaned-up";
inline constexpr std::string_view kPauseRegistered = "registered";
// Points of `devir recover`.
inline constexpr std::string_view kPauseRecoveryCommitted = "recover-committed";
inline constexpr std::string_view kPauseRecoveryForcedWritesOn = "recover-forced-writes-on";

void PauseForTestsAt(std::string_view point);

}  // namespace devir
