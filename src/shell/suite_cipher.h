// The suite's cipher for stored company paths (FIRMA.PATH) and user passwords (USERS.PASWORD):
// a 4-byte little-endian length, then AES-128-ECB blocks of the code page 1254 text, zero-filled,
// all written as upper-case hexadecimal. The key is the suite's key word followed by zero bytes.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace devir {

using SuiteKey = std::array<unsigned char, 16>;

// The key word followed by zero bytes up to 16; throws std::invalid_argument for a longer word.
SuiteKey MakeSuiteKey(std::string_view word);
// The key made from the word in the settings.
SuiteKey DefaultSuiteKey();

// Raw form over bytes: EncipherHex writes length + blocks as hex; DecipherHex reverses it and
// returns the plain bytes up to the first zero byte ("" for empty text). DecipherHex throws
// std::runtime_error for text that is not hexadecimal and "Invalid buffer size for decryption"
// when the enciphered part is not a whole number of blocks.
std::string EncipherHex(std::string_view plain, const SuiteKey& key);
std::string DecipherHex(std::string_view hex, const SuiteKey& key);

// True when a stored FIRMA.PATH is a plain path: its extension is .FDB or .GDB in any case.
bool IsPlainStoredPath(std::string_view stored);

// FIRMA.PATH: plain paths pass unchanged, anything else is deciphered. Texts are UTF-8 here.
std::string DecodeStoredPath(std::string_view stored, const SuiteKey& key = DefaultSuiteKey());
std::string EncodeStoredPath(std::string_view path, const SuiteKey& key = DefaultSuiteKey());

// USERS.PASWORD: always enciphered.
std::string DecodeStoredPassword(std::string_view stored, const SuiteKey& key = DefaultSuiteKey());
std::string EncodeStoredPassword(std::string_view password,
                                 const SuiteKey& key = DefaultSuiteKey());

}  // namespace devir
