/*
 * Turns stored company paths and user passwords into text and back: a text is converted between
 * UTF-8 and code page 1254, zero-filled to whole 16-byte blocks, put through OpenSSL's AES-128 in
 * ECB mode, prefixed with its byte length and written as upper-case hex. Decoding runs the other
 * way: hex to bytes, a size check, decryption, a cut at the first zero byte, then back to UTF-8.
 * The default key comes from the process settings, which are loaded on the first call that needs
 * it.
 */
#include "shell/suite_cipher.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "db/charset.h"
#include "shell/settings.h"

namespace devir {
namespace {

constexpr size_t kBlock = 16;
constexpr size_t kLengthBytes = 4;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One ECB pass without padding; the input is always a whole number of blocks here.
std::string Aes128Ecb(std::string_view in, const SuiteKey& key, bool encrypt) {
  // The unique_ptr frees the context on every path out, including both throws below.
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr,
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
    throw std::runtime_error("AES-128 cipher could not be set up");
  // EVP_CipherUpdate may write up to one block more than its input, so the buffer has a block to
  // spare. With padding off and whole blocks in, len + tail ends up equal to in.size().
  std::string out(in.size() + kBlock, '\0');
  int len = 0;
  int tail = 0;
  if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                       reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &tail) != 1)
    throw std::runtime_error("AES-128 cipher failed");
  out.resize(static_cast<size_t>(len + tail));
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string FromHex(std::string_view hex) {
  for (size_t i = 0; i < hex.size(); ++i) {
    if (HexDigit(hex[i]) < 0)
      throw std::runtime_error("Stored text is not hexadecimal: character '" +
                               std::string(1, hex[i]) + "' at position " + std::to_string(i + 1));
  }
  // Characters are checked first, so "ABZ" is reported for its 'Z' rather than for its odd count
  // of 3 digits.
  if (hex.size() % 2 != 0)
    throw std::runtime_error("Stored text has an odd number of hexadecimal digits (" +
                             std::to_string(hex.size()) + ")");
  std::string bytes(hex.size() / 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return bytes;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // The high nibble comes first: byte 0xA7 is written as "A7".
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    // Only the tested text is upper-cased, so the suffix must be passed in capitals: "x.fdb"
    // matches ".FDB".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

SuiteKey MakeSuiteKey(std::string_view word) {
  // A six-letter word fills bytes 0 to 5, and the value-initialised array leaves bytes 6 to 15 as
  // zero.
  if (word.size() > 16) throw std::invalid_argument("suite key word is longer than 16 bytes");
  SuiteKey key{};
  for (size_t i = 0; i < word.size(); ++i) key[i] = static_cast<unsigned char>(word[i]);
  return key;
}

// The settings check that the word has six ASCII letters, so the length check in MakeSuiteKey does
// not fire for this word.
SuiteKey DefaultSuiteKey() { return MakeSuiteKey(CurrentSettings().suiteKeyWord); }

std::string EncipherHex(std::string_view plain, const SuiteKey& key) {
  const auto length = static_cast<uint32_t>(plain.size());
  std::string out;
  // The length is written least significant byte first: a 20-byte text gives 14 00 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  std::string padded(plain);
  // The text is rounded up to whole blocks: 20 bytes become (20 + 15) / 16 * 16 = 32. An empty
  // text stays empty, so its output is the 4 length bytes only, "00000000".
  padded.resize((plain.size() + kBlock - 1) / kBlock * kBlock, '\0');
  out += Aes128Ecb(padded, key, true);
  return ToHex(out);
}

std::string DecipherHex(std::string_view hex, const SuiteKey& key) {
  const std::string bytes = FromHex(hex);
  // An empty stored text is taken as an empty value.
  if (bytes.empty()) return "";
  // The length prefix is not trusted: the text ends at the first zero byte.
  if (bytes.size() < kLengthBytes || (bytes.size() - kLengthBytes) % kBlock != 0)
    throw std::runtime_error("Invalid buffer size for decryption");
  std::string plain = Aes128Ecb(std::string_view(bytes).substr(kLengthBytes), key, false);
  if (const auto zero = plain.find('\0'); zero != std::string::npos) plain.resize(zero);
  return plain;
}

bool IsPlainStoredPath(std::string_view stored) {
  return EndsWithNoCase(stored, ".FDB") || EndsWithNoCase(stored, ".GDB");
}

std::string DecodeStoredPath(std::string_view stored, const SuiteKey& key) {
  // A plain path is returned as stored, with no code page conversion.
  if (IsPlainStoredPath(stored)) return std::string(stored);
  return db::Win1254ToUtf8(DecipherHex(stored, key));
}

std::string EncodeStoredPath(std::string_view path, const SuiteKey& key) {
  return EncipherHex(db::Utf8ToWin1254(path), key);
}

// The conversion errors quote the text; a password must not appear in a message.
std::string DecodeStoredPassword(std::string_view stored, const SuiteKey& key) {
  const std::string bytes = DecipherHex(stored, key);
  try {
    return db::Win1254ToUtf8(bytes);
  } catch (const std::runtime_error&) {
    // The conversion's own message is dropped because it would quote the password.
    throw std::runtime_error("Stored password does not decode to code page 1254 text");
  }
}

std::string EncodeStoredPassword(std::string_view password, const SuiteKey& key) {
  std::string bytes;
  try {
    bytes = db::Utf8ToWin1254(password);
  } catch (const std::runtime_error&) {
    throw std::runtime_error("Password has a character that code page 1254 cannot hold");
  }
  return EncipherHex(bytes, key);
}

}  // namespace devir
