#include "bench/phase_clock.h"

#include "engine/run_messages.h"

namespace devir::bench {

void PhaseClock::start(std::string_view firstPart) {
  phases_.clear();
  messages_.clear();
  running_ = true;
  started_ = Clock::now();
  enter(firstPart, started_);
}

double PhaseClock::stop(std::string_view lastPart) {
  const Clock::time_point now = Clock::now();
  if (!running_) return 0;
  if (!lastPart.empty()) enter(lastPart, now);
  phases_[current_].seconds += std::chrono::duration<double>(now - partStarted_).count();
  running_ = false;
  return std::chrono::duration<double>(now - started_).count();
}

void PhaseClock::enter(std::string_view part, Clock::time_point now) {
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
  std::string_view part = state.part;
  // The end of a run names its time of day: one part whatever the time.
  if (part.starts_with(run_text::kCompleted)) part = "Tamamlandı!";
  // Called for every row a copy reports: only a change of part reads the clock.
  if (!part.empty() && part != currentPart_) enter(part, Clock::now());
  ++phases_[current_].reports;
}

void PhaseClock::ShowMessageBox(std::string_view caption, std::string_view text) {
  messages_.push_back(std::string(caption) + ": " + std::string(text));
}

void PhaseClock::ShowPlainMessage(std::string_view text) { messages_.emplace_back(text); }

}  // namespace devir::bench
