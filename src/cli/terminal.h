// Talking to the person at the terminal: whether there is one, a password typed with echo off,
// and a question answered with one of two words. Everything goes through /dev/tty, so standard
// input and output may be redirected.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace devir::cli {

// True when standard input is a terminal (someone can answer).
bool HasTerminal();

// The line typed after `prompt`, with echo off; nullopt without a terminal.
std::optional<std::string> ReadSecret(std::string_view prompt);

// A company's password for its user: the value of the environment variable `variable` when it
// is set, else typed on the terminal after a prompt naming the company `code`; nullopt without
// either.
std::optional<std::string> CompanyPassword(const std::string& variable, const std::string& code);

// Asks `question` until the answer starts like `yes` or `no` (letter case ignored); nullopt
// without a terminal or at the end of input.
std::optional<bool> AskYesNo(std::string_view question, std::string_view yes, std::string_view no);

}  // namespace devir::cli
