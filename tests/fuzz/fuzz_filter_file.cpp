// Fuzz target: the filter-file reader over both option trees, then the listing of values no
// editor offers and a save of what was loaded, which must load back to the same values.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "options/filter_file.h"
#include "options/option_editing.h"

using namespace devir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  OptionTrees trees = BuildOptionTrees();
  for (OptionTree* tree : {&trees.cards, &trees.movements}) {
    try {
      LoadFilterBytes(*tree, bytes);
    } catch (const std::runtime_error&) {
      // refused or short: the rows read keep their values
    }
    (void)DescribeValuesOutsideLists(ValuesOutsideLists(*tree));
    std::string saved;
    try {
      saved = FilterFileBytes(*tree);
    } catch (const std::runtime_error&) {
      continue;  // a value with a character code page 1254 lacks cannot be saved
    }
    OptionTree again = tree->kind == TreeKind::kCards ? BuildOptionTrees().cards
                                                        : BuildOptionTrees().movements;
    LoadFilterBytes(again, saved);
    const auto a = tree->DepthFirst(), b = again.DepthFirst();
    for (size_t i = 0; i < a.size(); ++i)
      // Line breaks inside a value cannot survive a file of lines.
      if (a[i]->value.find_first_of("\r\n") == std::string::npos && a[i]->value != b[i]->value)
        std::abort();
  }
  return 0;
}
