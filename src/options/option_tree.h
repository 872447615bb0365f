// The two option trees of a transfer: FilterTree for a cards run, HareketFilterTree for a
// movement run. Phases read a row by its fixed place (top-level row, then child) and compare its
// value with the words below exactly; the order of rows is therefore part of the contract.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace devir {

// Value words; a phase compares a row's value with these.
namespace words {
inline constexpr std::string_view kTransfer = "Aktarılacak";
inline constexpr std::string_view kNoTransfer = "Aktarılmayacak";
inline constexpr std::string_view kCreate = "Oluşturulacak";
inline constexpr std::string_view kNoCreate = "Oluşturulmayacak";
inline constexpr std::string_view kAverageOnHand = "Eldekilerin Ortalaması";
inline constexpr std::string_view kFifo = "Fifo";
inline constexpr std::string_view kYes = "Evet";
inline constexpr std::string_view kNo = "Hayır";
inline constexpr std::string_view kInCost = "Hesaplansın";
inline constexpr std::string_view kNotInCost = "Hesaplanmasın";
inline constexpr std::string_view kDebitAndCredit = "Borç Alacak Aktarılsın";
inline constexpr std::string_view kNetBalance = "Bakiye Aktarılsın";
inline constexpr std::string_view kDueDates = "Vadeler/Taksitler Aktarılsın";
}  // namespace words

enum class EditorKind {
  kNone,    // the value cannot be edited
  kList,    // picked from allowedValues
  kNumber,  // a whole number of days
};

struct OptionNode {
  int imageIndex = -1;  // icon number; drawn for top-level rows only
  std::string caption;  // column "Başlık"
  std::string value;    // column "Değer"; "" for a row that only groups its children
  bool edited = false;  // the user changed the value through an editor
  EditorKind editor = EditorKind::kNone;
  std::vector<std::string> allowedValues;  // the list editor's items, in order
  std::vector<OptionNode> children;

  bool Editable() const { return editor != EditorKind::kNone; }
};

enum class TreeKind { kCards, kMovements };

struct OptionTree {
  TreeKind kind = TreeKind::kCards;
  std::string name;              // "FilterTree" or "HareketFilterTree"
  std::vector<OptionNode> rows;  // top-level rows

  // A row by its number as the option tables write it: row(2) is "Stok Kartları" of FilterTree,
  // row(2, 1) its first child "Stok Bakiyeleri". Throws std::out_of_range.
  OptionNode& Row(int top, int child = 0);
  const OptionNode& Row(int top, int child = 0) const;

  // Every row, each top-level row followed by its children: the order of a filter file.
  std::vector<OptionNode*> DepthFirst();
  std::vector<const OptionNode*> DepthFirst() const;
};

struct OptionTrees {
  OptionTree cards;      // FilterTree
  OptionTree movements;  // HareketFilterTree
};

// Both trees with every row, its default value, icon number and editor.
OptionTrees BuildOptionTrees();

// The value a phase reads.
const std::string& RowValue(const OptionNode& row);
// A day-count row's value as a whole number; 0 when the text is not one.
int DayCount(const OptionNode& row);

}  // namespace devir
