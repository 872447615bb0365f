// Aligned columns for terminal output. Texts are UTF-8 and widths count characters, so that
// Turkish letters (two bytes each) do not shift the columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devir::cli {

// The number of characters (code points) of a UTF-8 text.
size_t TextWidth(std::string_view utf8);

// Lines of cells: every column but the last padded to its widest cell, columns two blanks apart,
// trailing blanks dropped. Each line ends with "\n".
std::string FormatColumns(const std::vector<std::vector<std::string>>& lines);

}  // namespace devir::cli
