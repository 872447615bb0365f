/*
 * Upper-cases UTF-8 text by Turkish rules, decoding only one- and two-byte sequences and copying
 * all other bytes unchanged. On top of this it builds the forms used to match typed names: a
 * Turkish-capital form, and a plain form in which each dotted capital İ becomes I. It also maps
 * Turkish letters to ASCII look-alikes through literal substring replacement.
 */
#include "shell/turkish_upper.h"

#include <initializer_list>
#include <utility>

namespace devir {

char32_t TurkishUpperChar(char32_t c) {
  // These two cases come before the ASCII range, so 'i' becomes 'İ' and not 'I'.
  if (c == U'i') return U'İ';
  if (c == U'ı') return U'I';
  // For example, 'q' (0x71) becomes 0x71 - 0x61 + 0x41 = 0x51, which is 'Q'.
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  switch (c) {
    case U'ç':
      return U'Ç';
    case U'ğ':
      return U'Ğ';
    case U'ö':
      return U'Ö';
    case U'ş':
      return U'Ş';
    case U'ü':
      return U'Ü';
    default:
      return c;
  }
}

namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+0130 'İ' is written as 0xC0 | 0x4 = 0xC4, then 0x80 | 0x30 = 0xB0.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character this file maps lies below U+10000.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string TurkishUpper(std::string_view utf8) {
  std::string out;
  // The output can grow, since each one-byte 'i' becomes the two-byte 'İ'; the reserve is only a
  // starting size.
  out.reserve(utf8.size() + 4);
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      AppendUtf8(out, TurkishUpperChar(b0));
      ++i;
      continue;
    }
    // Only two-byte sequences hold lower-case letters that change; copy everything else.
    if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
        (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // For the bytes C3 A7, (0x03 << 6) | 0x27 = 0xE7, which is 'ç'; it maps to U+00C7 'Ç' and is
      // written as C3 87.
      const char32_t c = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      const char32_t upper = TurkishUpperChar(c);
      // A character that does not change keeps its original bytes rather than being re-encoded.
      if (upper == c)
        out.append(utf8.substr(i, 2));
      else
        AppendUtf8(out, upper);
      i += 2;
      continue;
    }
    // Lead bytes of three- and four-byte sequences, stray continuation bytes and cut-off sequences
    // are copied one byte at a time.
    out += utf8[i++];
  }
  return out;
}

namespace {

// Replaces each occurrence of the UTF-8 texts in `from` by its counterpart.
std::string ReplaceAll(std::string text,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> from) {
  for (const auto& [what, by] : from)
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
      text.replace(at, what.size(), by);
  return text;
}

std::string PlainUpper(std::string_view utf8) {
  // TurkishUpper has already turned 'i' into 'İ' and 'ı' into 'I', so after this step every
  // i-letter becomes 'I': "admin" gives "ADMİN", then "ADMIN".
  return ReplaceAll(TurkishUpper(utf8), {{"İ", "I"}});
}

}  // namespace

std::vector<std::string> TypedNameForms(std::string_view typed) {
  std::vector<std::string> forms{TurkishUpper(typed)};
  std::string plain = PlainUpper(typed);
  // A text without 'i' or 'İ' gives two equal forms, so only one is kept.
  if (plain != forms.front()) forms.push_back(std::move(plain));
  return forms;
}

bool SameTypedName(std::string_view a, std::string_view b) {
  // "newd" and "NEWD" both become "NEWD", and so does "NEWD" typed with a dotted İ.
  return PlainUpper(a) == PlainUpper(b);
}

std::string TurkishToAscii(std::string_view utf8) {
  return ReplaceAll(std::string(utf8), {{"Ç", "C"},
                                        {"Ğ", "G"},
                                        {"İ", "I"},
                                        {"Ö", "O"},
                                        {"Ş", "S"},
                                        {"Ü", "U"},
                                        {"Â", "A"},
                                        {"Î", "I"},
                                        {"Û", "U"},
                                        {"ç", "c"},
                                        {"ğ", "g"},
                                        {"ı", "i"},
                                        {"ö", "o"},
                                        {"ş", "s"},
                                        {"ü", "u"},
                                        {"â", "a"},
                                        {"î", "i"},
                                        {"û", "u"}});
}

}  // namespace devir
