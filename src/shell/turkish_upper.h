// Upper-casing of typed characters by Turkish rules: "i" becomes "İ", "ı" becomes "I", the
// ASCII letters and "çğöşü" their capitals; every other character is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace devir {

char32_t TurkishUpperChar(char32_t c);
// The same over UTF-8 text; bytes that are not valid UTF-8 pass through unchanged.
std::string TurkishUpper(std::string_view utf8);

}  // namespace devir
