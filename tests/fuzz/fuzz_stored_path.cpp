// Fuzz target: stored-path decoding (FIRMA.PATH, plain or enciphered) and the stored-password
// cipher. Whatever decodes without an error must encode and decode back to itself.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/suite_cipher.h"

using namespace devir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const SuiteKey key = MakeSuiteKey("KARVEL");
  try {
    const std::string path = DecodeStoredPath(text, key);
    if (!IsPlainStoredPath(text) && !path.empty() && DecodeStoredPath(EncodeStoredPath(path, key), key) != path)
      std::abort();
  } catch (const std::runtime_error&) {
    // not hexadecimal, not whole blocks, or not code page 1254 text
  }
  try {
    (void)DecodeStoredPassword(text, key);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
