// Texts of "name=value" lines as the suite stores them in PARAMETRE, GDBINFO.DEVIR and
// USERS.ACCESS, and the rules for reading a flag or a number out of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devir {

using NameValueLines = std::vector<std::string>;

// Splits at CR LF, LF or CR; a final line break does not add an empty line.
NameValueLines SplitLines(std::string_view text);
// Joins with CR LF after every line.
std::string JoinLines(const NameValueLines& lines);

// The value of the first line whose name (the text before its first "=") is `name`; "" if none.
std::string LineValue(const NameValueLines& lines, std::string_view name);
// Replaces the value of the first line named `name`, or adds "name=value" at the end.
void SetLineValue(NameValueLines& lines, std::string_view name, std::string_view value);

// "1", "T" and "TRUE" in any letter case are true; anything else is false.
bool IsTrueWord(std::string_view value);
// A whole number (optional sign, surrounding spaces allowed) that fits an int; else nullopt.
std::optional<int> ParseInt(std::string_view text);
// The same with a fallback.
int ToIntDef(std::string_view text, int fallback);

// The value of `key` as a flag: false when missing or empty, otherwise IsTrueWord.
bool ParamFlag(const NameValueLines& lines, std::string_view key);
// The value of `key` as a whole number; `fallback` when missing, empty or not a number.
int ParamInt(const NameValueLines& lines, std::string_view key, int fallback);

}  // namespace devir
