// Fuzz target: the settings file reader.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  devir::Settings settings;
  try {
    settings.ReadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.conf");
  } catch (const std::runtime_error&) {
    // a bad line is refused with its number
  }
  return 0;
}
