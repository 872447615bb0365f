/*
 * Aligns cells in columns by counting the characters of UTF-8 text, not its bytes. FormatColumns
 * first finds the widest cell of each column over all lines, then pads every cell except a line's
 * last to that width plus two blanks.
 */
#include "cli/text_columns.h"

#include <algorithm>

namespace devir::cli {

size_t TextWidth(std::string_view utf8) {
  // Every byte but the continuation bytes (10xxxxxx) starts a character.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string FormatColumns(const std::vector<std::vector<std::string>>& lines) {
  std::vector<size_t> widths;
  for (const auto& cells : lines) {
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], TextWidth(cells[i]));
  }
  std::string out;
  for (const auto& cells : lines) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      if (i + 1 < cells.size()) line.append(widths[i] - TextWidth(cells[i]) + 2, ' ');
    }
    // On a line made only of blanks, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

}  // namespace devir::cli
