// UTF-8 on our side, WIN1254 on the wire: every text crossing the database boundary goes
// through these two conversions (iconv). A character WIN1254 lacks is an error, never mojibake.
#pragma once

#include <string>
#include <string_view>

namespace devir::db {

std::string Utf8ToWin1254(std::string_view utf8);
std::string Win1254ToUtf8(std::string_view bytes);

}  // namespace devir::db
