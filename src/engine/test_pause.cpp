#include "engine/test_pause.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace devir {

void PauseForTestsAt(std::string_view point) {
  const char* wanted = std::getenv("DEVIR_TEST_PAUSE_AT");
  if (wanted == nullptr || point != wanted) return;
  std::fprintf(stderr, "devir: paused at %.*s\n", static_cast<int>(point.size()), point.data());
  std::fflush(stderr);
  for (;;) ::pause();
}

}  // namespace devir
