// Upper-casing of typed characters by Turkish rules: "i" becomes "İ", "ı" becomes "I", the
// ASCII letters and "çğöşü" their capitals; every other character is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devir {

char32_t TurkishUpperChar(char32_t c);
// The same over UTF-8 text; bytes that are not valid UTF-8 pass through unchanged.
std::string TurkishUpper(std::string_view utf8);

// The forms in which the suite may hold a name or password typed as `typed`: in Turkish capitals
// ("admin" -> "ADMİN") and in plain capitals, every "i" and "İ" a dotless "I" ("ADMIN"), as
// names entered on an English keyboard are held. The Turkish form first; one form when they
// are the same. Every sign-in, the window's and each command's, matches by these.
std::vector<std::string> TypedNameForms(std::string_view typed);
// Whether two company codes are the same as users type them: equal in plain capitals, so "newd",
// "NEWD" and "NEWD" typed with a dotted "İ" all name one company.
bool SameTypedName(std::string_view a, std::string_view b);

// `text` with the Turkish letters as their ASCII look-alikes ("YENİ2026" -> "YENI2026",
// "çğıöşü" -> "cgiosu", "âîû" -> "aiu"); other characters stay as they are.
std::string TurkishToAscii(std::string_view utf8);

}  // namespace devir
