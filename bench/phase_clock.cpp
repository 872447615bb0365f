#include "bench/phase_clock.h"

#include "engine/run_messages.h"

namespace devir::bench {
namespace {

// What the run does after its "Tamamlandı!" report: triggers, forced writes, connections.
constexpr std::string_view kAfterCompletion = "(clean-up after Tamamlandı!)";

}  // namespace

bool IsStepCaption(std::string_view info) { return info.ends_with(".."); }

void PhaseClock::Start(std::string_view firstPart) {
  phases_.clear();
  messages_.clear();
  lastPart_.clear();
  lastInfo_.clear();
  running_ = true;
  started_ = Clock::now();
  Enter(firstPart, started_);
}

double PhaseClock::Stop(std::string_view lastPart) {
  const Clock::time_point now = Clock::now();
  if (!running_) return 0;
  if (!lastPart.empty()) Enter(lastPart, now);
  phases_[current_].seconds += std::chrono::duration<double>(now - partStarted_).count();
  running_ = false;
  return std::chrono::duration<double>(now - started_).count();
}

void PhaseClock::Enter(std::string_view part, Clock::time_point now) {
  if (!phases_.empty())
    phases_[current_].seconds += std::chrono::duration<double>(now - partStarted_).count();
  partStarted_ = now;
  currentPart_ = part;
  for (size_t i = 0; i < phases_.size(); ++i) {
    if (phases_[i].part == part) {
      current_ = i;
      return;
    }
  }
  phases_.push_back({std::string(part), 0, 0});
  current_ = phases_.size() - 1;
}

void PhaseClock::Show(const ProgressState& state) {
  if (!running_) return;
  // Called for every row a copy reports: only a new part or step reads the clock.
  if (state.part != lastPart_) {
    lastPart_ = state.part;
    std::string_view part = state.part;
    // The end of a run names its time of day; what follows it is the clean-up.
    if (part.starts_with(run_text::kCompleted)) part = kAfterCompletion;
    if (!part.empty() && part != currentPart_) Enter(part, Clock::now());
  }
  if (state.info != lastInfo_) {
    lastInfo_ = state.info;
    if (IsStepCaption(state.info) && state.info != currentPart_) Enter(state.info, Clock::now());
  }
  ++phases_[current_].reports;
}

void PhaseClock::ShowMessageBox(std::string_view caption, std::string_view text) {
  messages_.push_back(std::string(caption) + ": " + std::string(text));
}

void PhaseClock::ShowPlainMessage(std::string_view text) { messages_.emplace_back(text); }

}  // namespace devir::bench
