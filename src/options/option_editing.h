// Changing option values the way the in-place editors do, the negative-stock warning the window
// shows while stock options are chosen, and changing a row named by its captions (command line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "options/option_tree.h"

namespace devir {

inline constexpr std::string_view kNegativeStockWarning =
    "Depo mevcudu eksi olan stok kartının ilgili depodaki eksi bakiyesi aktarılmayacaktır.\n\r"
    "Bu durumda devir işlemi neticesinde kartların genel mevcut miktarları değişecektir.";

// What ending an edit does: when `text` differs from the row's value it becomes the value and
// the row is marked edited. Returns whether the value changed.
bool StoreEditedValue(OptionNode& row, std::string_view text);

// Whether picking `editorText` in the list editor of `row` draws kNegativeStockWarning: the row
// is one of the stock rows that take part, and with it the stock balances are carried, costing
// is per depot and negative balances are not carried. The other rows' values come from the tree.
bool NeedsNegativeStockWarning(const OptionTree& tree, const OptionNode& row,
                               std::string_view editorText);

// The largest day count the number editor takes (it takes 0 to this).
inline constexpr int kMaxDayCount = 99999;

// A row whose value is not one its editor offers: a word outside its list, a day count that is
// not a whole number from 0 to kMaxDayCount, or another value in a row that cannot be edited.
// Filter files load such values as they stand; a front end lists them.
struct ValueOutsideList {
  std::string row;  // "Top row" or "Top row/Child row"
  std::string value;
};
std::vector<ValueOutsideList> ValuesOutsideLists(const OptionTree& tree);
// One line per value: "<row>: \"<value>\"".
std::string DescribeValuesOutsideLists(const std::vector<ValueOutsideList>& values);

// A row by its captions: "Stok Kartları" or "Stok Kartları/Stok Bakiyeleri". nullptr when none.
OptionNode* FindRowByPath(OptionTree& tree, std::string_view path);

// Sets the row named by `path` as an editor would. Throws std::invalid_argument naming the
// problem when the row does not exist, its value cannot be changed, or `value` is not one of its
// words (or, for a day count, not a whole number from 0 to kMaxDayCount).
OptionNode& SetValueByPath(OptionTree& tree, std::string_view path, std::string_view value);
// The same for one "path=value" text.
OptionNode& ApplyOptionAssignment(OptionTree& tree, std::string_view assignment);

}  // namespace devir
