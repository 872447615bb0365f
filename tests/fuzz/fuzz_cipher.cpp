// Fuzz target: the suite cipher over raw bytes. EncipherHex of any bytes deciphers back to them
// up to the first zero byte; DecipherHex of any text either throws or returns.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/suite_cipher.h"

using namespace devir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SuiteKey key = MakeSuiteKey(size > 0 && data[0] < 0x20 ? "ABCDEF" : "KARVEL");
  const std::string hex = EncipherHex(bytes, key);
  const std::string back = DecipherHex(hex, key);
  if (back != std::string(bytes.substr(0, bytes.find('\0')))) std::abort();
  try {
    (void)DecipherHex(bytes, key);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
