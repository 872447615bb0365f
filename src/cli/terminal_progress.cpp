/*
 * Draws the run's progress for a command-line run. Without a terminal, Show prints each new,
 * non-empty part and info text on its own line. On a terminal, Show hands over to Draw, which
 * rewrites four lines in place using escape codes. shownPart_ and shownInfo_ hold what was last
 * shown, and drawnLines_ tells Draw how far to move up. Detach and the message methods reset
 * drawnLines_ to 0, so output written since then is not overwritten.
 */
#include "cli/terminal_progress.h"

#include <algorithm>

namespace devir::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "  geçen 12 sn, kalan ~1 dk 40 sn" once a run has a plan.
std::string Times(const ProgressState& state) {
  // A negative elapsed time means there is no plan yet, so no times are shown; the remaining time
  // also needs a positive estimate.
  if (state.elapsedSeconds < 0) return {};
  std::string text = "  geçen " + FormatDuration(state.elapsedSeconds);
  if (state.remainingSeconds > 0) text += ", kalan ~" + FormatDuration(state.remainingSeconds);
  return text;
}

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* display, std::ostream& messages, bool interactive)
    : display_(display), messages_(messages), interactive_(interactive) {}

std::string TerminalProgress::Bar(int position, int maximum, int width) {
  // Multiplies in long long before dividing, so large counts do not overflow; for example, 5 of 10
  // in a width of 30 gives 15 '#'. The clamp keeps a position past the maximum inside the bar, and
  // a zero maximum gives an empty bar.
  const int filled =
      maximum > 0 ? std::clamp(static_cast<int>(static_cast<long long>(position) * width / maximum),
                               0, width)
                  : 0;
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(width - filled), '-') + "]  " + std::to_string(position) +
         "/" + std::to_string(maximum);
}

void TerminalProgress::Show(const ProgressState& state) {
  const bool textChanged = state.part != shownPart_ || state.info != shownInfo_;
  if (!interactive_) {
    if (state.part != shownPart_ && !state.part.empty())
      std::fprintf(display_, "%s\n", state.part.c_str());
    if (state.info != shownInfo_ && !state.info.empty())
      std::fprintf(display_, "  %s\n", state.info.c_str());
    std::fflush(display_);
    shownPart_ = state.part;
    shownInfo_ = state.info;
    return;
  }
  // Rows of a big table come fast: draw them a few times a second, texts at once.
  const auto now = std::chrono::steady_clock::now();
  const bool atEnd = state.currentPosition >= state.currentMaximum;
  // A redraw is skipped only when just the numbers changed, the table is not at its end and a
  // drawing already exists, so the first drawing and a full table bar always appear.
  if (!textChanged && !atEnd && drawnLines_ > 0 && now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  Draw(state);
}

void TerminalProgress::Draw(const ProgressState& state) {
  std::string out;
  // ESC[nF moves the cursor to the start of the line n lines up, so the new drawing covers the old
  // one; ESC[2K then clears each line, so a shorter text leaves no remnant.
  if (drawnLines_ > 0) out += "\x1b[" + std::to_string(drawnLines_) + "F";
  const std::string lines[] = {
      state.part,
      state.info,
      "Genel  " + Bar(state.totalPosition, state.totalMaximum, kBarWidth) + Times(state),
      "Tablo  " + Bar(state.currentPosition, state.currentMaximum, kBarWidth),
  };
  for (const std::string& line : lines) out += "\x1b[2K" + line + "\n";
  std::fputs(out.c_str(), display_);
  std::fflush(display_);
  drawnLines_ = 4;
  shownPart_ = state.part;
  shownInfo_ = state.info;
}

void TerminalProgress::Detach() { drawnLines_ = 0; }

void TerminalProgress::ShowMessageBox(std::string_view caption, std::string_view text) {
  Detach();
  messages_ << caption << ": " << text << std::endl;
}

void TerminalProgress::ShowPlainMessage(std::string_view text) {
  Detach();
  messages_ << text << std::endl;
}

}  // namespace devir::cli
