/*
 * Checks the hex text used to store paths and passwords: 8 hex digits of byte length, then 16-byte
 * cipher blocks with the last one zero-filled, all under a 16-byte key made from a word.
 * DecodeStoredPath passes plain paths through and deciphers the rest. ErrorOf turns its exception
 * into text so that refusals can be compared by message.
 */
#include "shell/suite_cipher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace devir {
namespace {

const SuiteKey kKey = MakeSuiteKey("KARVEL");

// Returns the exception text, or "(no error)" when the text is accepted, so each refusal is
// checked by its exact reason.
std::string ErrorOf(const std::string& stored) {
  try {
    DecodeStoredPath(stored, kKey);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(SuiteCipher, AesBlockMatchesTheStandardsVector) {
  // FIPS-197 appendix B: one block, no padding added, length prefix little-endian.
  const SuiteKey key{0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                     0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
  const std::string plain = "\x32\x43\xf6\xa8\x88\x5a\x30\x8d\x31\x31\x98\xa2\xe0\x37\x07\x34";
  // The result is the length prefix 10000000, which is 16 as a little-endian byte count, followed
  // by the 32 upper-case digits of one block.
  const std::string hex = EncipherHex(plain, key);
  EXPECT_EQ(hex,
            "10000000"
            "3925841D02DC09FBDC118597196A0B32");
  EXPECT_EQ(DecipherHex(hex, key), plain);
}

TEST(SuiteCipher, KeyIsTheWordFollowedByZeros) {
  const SuiteKey key = MakeSuiteKey("KARVEL");
  EXPECT_EQ(std::string(key.begin(), key.begin() + 6), "KARVEL");
  for (size_t i = 6; i < key.size(); ++i) EXPECT_EQ(key[i], 0) << i;
  // A word longer than the key throws invalid_argument.
  EXPECT_THROW(MakeSuiteKey("seventeen letters"), std::invalid_argument);
}

TEST(SuiteCipher, PathsRoundTripWithZeroFilledLastBlock) {
  struct Case {
    std::string path;
    size_t bytes;  // in code page 1254
  };
  const Case cases[] = {
      {"", 0},
      {"C:\\X", 4},
      {"SRV:C:\\DATA\\X.FD", 16},  // exactly one block: no extra block
      {"SRV:C:\\DATA\\X.FDB", 17},
      {"SRV:C:\\VERİ\\ŞİRKET.FDB", 22},  // Turkish letters are one byte each
  };
  for (const Case& c : cases) {
    const std::string stored = EncodeStoredPath(c.path, kKey);
    // For example, 17 bytes need 2 blocks, so the text has 2 * (4 + 32) = 72 digits; an empty path
    // has no block and is only the 8-digit prefix.
    const size_t blocks = (c.bytes + 15) / 16;
    EXPECT_EQ(stored.size(), 2 * (4 + 16 * blocks)) << c.path;
    char length[9];
    // Only the low byte of the length is formatted, which covers every length here, since all are
    // under 256.
    std::snprintf(length, sizeof length, "%02zX000000", c.bytes);
    EXPECT_EQ(stored.substr(0, 8), length) << c.path;
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), std::string::npos) << stored;
    EXPECT_EQ(DecodeStoredPath(stored, kKey), c.path);
  }
}

TEST(SuiteCipher, PlainPathsPassUnchanged) {
  for (const char* plain : {"c:\\data\\a.gdb", "SRV:C:\\DATA\\X.FDB", "/srv/data/x.Fdb"})
    EXPECT_EQ(DecodeStoredPath(plain, kKey), plain);
  // A name ending in .bak is not taken as a plain path.
  EXPECT_FALSE(IsPlainStoredPath("c:\\data\\a.gdb.bak"));
  EXPECT_EQ(DecodeStoredPath("", kKey), "");
}

TEST(SuiteCipher, TheKeyMatters) {
  const std::string stored = EncodeStoredPath("C:\\DATA\\A.FDB", kKey);
  // Under another key the same path encodes differently and does not decipher back to the path.
  EXPECT_NE(EncodeStoredPath("C:\\DATA\\A.FDB", MakeSuiteKey("OTHERS")), stored);
  EXPECT_NE(DecipherHex(stored, MakeSuiteKey("OTHERS")), "C:\\DATA\\A.FDB");
}

// Three texts are valid hex but have no full prefix or a payload that is not whole 16-byte blocks.
// A non-hex digit is reported by its position counted from 1, and an odd digit count by the count
// itself. 0300XY00 shows that characters are checked before sizes.
TEST(SuiteCipher, BadStoredTextsAreRefusedWithTheirReason) {
  EXPECT_EQ(ErrorOf("0300000012"), "Invalid buffer size for decryption");  // 1 byte after length
  EXPECT_EQ(ErrorOf("0300"), "Invalid buffer size for decryption");        // no full length
  EXPECT_EQ(ErrorOf("03000000" + std::string(30, 'A')), "Invalid buffer size for decryption");
  EXPECT_EQ(ErrorOf("0300XY00"), "Stored text is not hexadecimal: character 'X' at position 5");
  EXPECT_EQ(ErrorOf("030000000"), "Stored text has an odd number of hexadecimal digits (9)");
}

TEST(SuiteCipher, PasswordsRoundTripAndEndAtTheFirstZeroByte) {
  for (const char* password : {"", "1234", "ŞİFRE", "ABCDEFGHIJ"})
    EXPECT_EQ(DecodeStoredPassword(EncodeStoredPassword(password, kKey), kKey), password);
  // The length prefix is not trusted; the zero fill ends the text.
  const std::string stored = EncodeStoredPassword("AB", kKey);
  EXPECT_EQ(DecodeStoredPassword("FF000000" + stored.substr(8), kKey), "AB");
  // Lower-case hexadecimal digits are read as well.
  std::string lower = stored;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(DecodeStoredPassword(lower, kKey), "AB");
}

}  // namespace
}  // namespace devir
