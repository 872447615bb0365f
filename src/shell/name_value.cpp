/*
 * Reads and edits "name=value" texts: SplitLines and JoinLines convert between a stored text and a
 * vector of lines, FindName finds the first line whose text before its first '=' equals a name,
 * and the value, flag and number readers build on that lookup.
 */
#include "shell/name_value.h"

#include <charconv>

namespace devir {

NameValueLines SplitLines(std::string_view text) {
  NameValueLines lines;
  size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // A CR followed at once by LF counts as one break, so "a\n\rb" still gives three lines: "a",
    // "" and "b".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string JoinLines(const NameValueLines& lines) {
  std::string text;
  // The last line gets CR LF too, so splitting and joining "a\nb" gives "a\r\nb\r\n".
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

namespace {

NameValueLines::const_iterator FindName(const NameValueLines& lines, std::string_view name) {
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    const auto eq = it->find('=');
    // A line without '=' never matches, even when it equals the name.
    if (eq != std::string::npos && std::string_view(*it).substr(0, eq) == name) return it;
  }
  return lines.end();
}

}  // namespace

std::string LineValue(const NameValueLines& lines, std::string_view name) {
  const auto it = FindName(lines, name);
  // The value is everything after the first '=', so "k=a=b" gives "a=b".
  return it == lines.end() ? "" : it->substr(it->find('=') + 1);
}

void SetLineValue(NameValueLines& lines, std::string_view name, std::string_view value) {
  const std::string line = std::string(name) + "=" + std::string(value);
  const auto it = FindName(lines, name);
  if (it == lines.end())
    lines.push_back(line);
  else
    lines[static_cast<size_t>(it - lines.begin())] = line;
}

bool IsTrueWord(std::string_view value) {
  if (value == "1" || value == "T") return true;
  // Besides the exact "1" and "T", only four-letter words are compared, letter by letter
  // upper-cased; a lowercase "t" is false.
  if (value.size() != 4) return false;
  static constexpr std::string_view kTrue = "TRUE";
  for (size_t i = 0; i < 4; ++i) {
    char c = value[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kTrue[i]) return false;
  }
  return true;
}

std::optional<int> ParseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // from_chars takes a leading '-' but not '+', so one '+' is removed unless a '-' follows; "+-5"
  // stays and is rejected.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An out-of-range value or trailing characters ("12a") give nullopt.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int ToIntDef(std::string_view text, int fallback) { return ParseInt(text).value_or(fallback); }

bool ParamFlag(const NameValueLines& lines, std::string_view key) {
  return IsTrueWord(LineValue(lines, key));
}

int ParamInt(const NameValueLines& lines, std::string_view key, int fallback) {
  return ToIntDef(LineValue(lines, key), fallback);
}

}  // namespace devir
