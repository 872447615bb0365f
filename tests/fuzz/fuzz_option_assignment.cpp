// Fuzz target: --set "Top row/Child row=Value" on both option trees. What is accepted must be a
// value the row's editor offers.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "options/option_editing.h"

using namespace devir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  OptionTrees trees = BuildOptionTrees();
  for (OptionTree* tree : {&trees.cards, &trees.movements}) {
    try {
      ApplyOptionAssignment(*tree, text);
    } catch (const std::invalid_argument&) {
      continue;
    }
    if (!ValuesOutsideLists(*tree).empty()) std::abort();
  }
  return 0;
}
