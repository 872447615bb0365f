// Filter files (*.dfd): the values of one option tree, so that several companies can be carried
// with the same choices. Code page 1254, CR LF; line 1 names the tree, then one value per row in
// depth-first order (an empty line for a row without a value).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "options/option_tree.h"

namespace devir {

// A file of the other kind of run. what() is the message the user sees; nothing was changed.
class FilterFileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Hareketler" for HareketFilterTree, "Kart/Bakiye" for FilterTree.
std::string_view FilterTreeLabel(const OptionTree& tree);

// The file's bytes for a tree.
std::string FilterFileBytes(const OptionTree& tree);
// What a load noticed besides the values (which are taken as they stand; ValuesOutsideLists of
// options/option_editing.h lists those no editor offers).
struct FilterLoad {
  // The bytes read as UTF-8 text with letters beyond ASCII: written by another program in
  // UTF-8, so Turkish letters came in as two characters each.
  bool looksLikeUtf8 = false;
};
inline constexpr std::string_view kFilterFileLooksUtf8 =
    "Filtre dosyası UTF-8 olarak kaydedilmiş görünüyor; filtre dosyaları Windows 1254 kod "
    "sayfasında olmalıdır.";

// Loads file bytes into a tree. Throws FilterFileRefused when line 1 is not the tree's name;
// std::runtime_error when the bytes are not code page 1254 text (nothing changed) or when the
// value lines run out (the rows before keep their loaded values). Extra lines are ignored;
// values are taken as they are, unchecked.
FilterLoad LoadFilterBytes(OptionTree& tree, std::string_view bytes);

// The same through a file. Saving replaces an existing file only once the new one is written.
void SaveFilterFile(const OptionTree& tree, const std::filesystem::path& file);
FilterLoad LoadFilterFile(OptionTree& tree, const std::filesystem::path& file);

}  // namespace devir
