#include "engine/test_pause.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/run_stop.h"

namespace devir {

void PauseForTestsAt(std::string_view point) {
  if (const char* trace = std::getenv("DEVIR_TEST_PAUSE_TRACE"); trace != nullptr && *trace) {
    if (std::FILE* f = std::fopen(trace, "a")) {
      std::fprintf(f, "%.*s\n", static_cast<int>(point.size()), point.data());
      std::fclose(f);
    }
  }
  const char* wanted = std::getenv("DEVIR_TEST_PAUSE_AT");
  if (wanted == nullptr || point != wanted) return;
  std::fprintf(stderr, "devir: paused at %.*s\n", static_cast<int>(point.size()), point.data());
  std::fflush(stderr);
  // Until killed, or until a stop is asked for (Ctrl-C): then the run goes on to its next safe
  // point and stops there.
  while (!RunStopRequested()) ::usleep(20 * 1000);
}

}  // namespace devir
