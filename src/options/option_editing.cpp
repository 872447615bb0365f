/*
 * Edits option rows the way the in-place editors do and checks a tree's values against its
 * editors. SetValueByPath finds a row with FindRowByPath, validates the text for that row's editor
 * and stores it through StoreEditedValue; ApplyOptionAssignment only splits its text and calls it.
 * ValuesOutsideLists compares a tree with its own editors and with a freshly built tree of the
 * same kind, and DescribeValuesOutsideLists turns the result into text. NeedsNegativeStockWarning
 * reads the stock rows by fixed place, so it depends on the row order of option_tree.cpp.
 */
#include "options/option_editing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shell/name_value.h"

namespace devir {

bool StoreEditedValue(OptionNode& row, std::string_view text) {
  // Equal text leaves the edited flag as it was, so picking the current value again does not mark
  // the row edited.
  if (row.value == text) return false;
  row.value = text;
  row.edited = true;
  return true;
}

bool NeedsNegativeStockWarning(const OptionTree& tree, const OptionNode& row,
                               std::string_view editorText) {
  // The row being edited is read from editorText, not from its stored value, because the warning
  // is decided while the pick is still in the editor.
  auto valueOf = [&](const OptionNode& r) -> std::string_view {
    return &r == &row ? editorText : std::string_view(r.value);
  };
  if (tree.kind == TreeKind::kCards) {
    // Children of "Stok Kartları" in kCardRows: 1 Stok Bakiyeleri, 2 Eksi Bakiyeler, 4 Depo
    // Bazında Maliyetlendir.
    const OptionNode& balances = tree.Row(2, 1);  // Stok Bakiyeleri
    const OptionNode& negative = tree.Row(2, 2);  // Eksi Bakiyeler
    const OptionNode& perDepot = tree.Row(2, 4);  // Depo Bazında Maliyetlendir
    // Only an edit of one of these three rows can raise the warning; editing any other row returns
    // false even when the combination already holds.
    if (&row != &balances && &row != &negative && &row != &perDepot) return false;
    return valueOf(balances) == words::kTransfer && valueOf(perDepot) == words::kYes &&
           valueOf(negative) == words::kNoTransfer;
  }
  // The movement tree has no balances row: child 1 of "Stok Kartları" is Eksi Bakiyeler and child
  // 3 Depo Bazında Maliyetlendir, so two conditions suffice here.
  const OptionNode& negative = tree.Row(1, 1);  // Eksi Bakiyeler
  const OptionNode& perDepot = tree.Row(1, 3);  // Depo Bazında Maliyetlendir
  if (&row != &negative && &row != &perDepot) return false;
  return valueOf(negative) == words::kNoTransfer && valueOf(perDepot) == words::kYes;
}

OptionNode* FindRowByPath(OptionTree& tree, std::string_view path) {
  // Captions may hold "/" themselves ("Hizmet / Masraf Kartları"), so match whole captions.
  for (OptionNode& top : tree.rows) {
    // A whole caption may itself contain "/": "Hizmet / Masraf Kartları" matches here directly.
    // For "Stok Kartları/Stok Bakiyeleri" the prefix and the '/' after it match, and the rest is
    // compared with each child caption; the size test demands a non-empty rest. Only one level of
    // children is searched.
    if (path == top.caption) return &top;
    if (path.size() > top.caption.size() + 1 && path.starts_with(top.caption) &&
        path[top.caption.size()] == '/') {
      const std::string_view rest = path.substr(top.caption.size() + 1);
      for (OptionNode& child : top.children)
        if (rest == child.caption) return &child;
    }
  }
  return nullptr;
}

namespace {

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

OptionNode& SetValueByPath(OptionTree& tree, std::string_view path, std::string_view value) {
  OptionNode* row = FindRowByPath(tree, path);
  if (row == nullptr) throw std::invalid_argument(tree.name + " has no row " + Quoted(path));
  switch (row->editor) {
    case EditorKind::kNone:
      throw std::invalid_argument("The value of " + Quoted(path) + " in " + tree.name +
                                  " cannot be changed");
    // The stored text is rebuilt from the parsed number rather than copied from `value`.
    case EditorKind::kNumber: {
      const auto days = ParseInt(value);
      if (!days || *days < 0 || *days > kMaxDayCount)
        throw std::invalid_argument(Quoted(path) + " takes a whole number of days from 0 to " +
                                    std::to_string(kMaxDayCount) + ", not " + Quoted(value));
      StoreEditedValue(*row, std::to_string(*days));
      break;
    }
    // The match is exact, letter for letter, against the row's own word list.
    case EditorKind::kList: {
      const auto& allowed = row->allowedValues;
      if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        std::string words;
        // Builds the allowed words as a comma-separated list of quoted words for the message.
        for (const auto& w : allowed) words += (words.empty() ? "" : ", ") + Quoted(w);
        throw std::invalid_argument(Quoted(value) + " is not a value of " + Quoted(path) +
                                    "; allowed: " + words);
      }
      StoreEditedValue(*row, value);
      break;
    }
  }
  // The row is returned even when the value was already equal and nothing was marked edited.
  return *row;
}

namespace {

bool DayCountInRange(std::string_view text) {
  // One to five ASCII digits: "", "-1" and "100000" fail, while leading zeros such as "00012"
  // pass. The limit matches kMaxDayCount only through the digit count.
  if (text.empty() || text.size() > 5) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;  // five digits at most: 0 to 99999
}

}  // namespace

std::vector<ValueOutsideList> ValuesOutsideLists(const OptionTree& tree) {
  // A fresh tree supplies the default values of rows that cannot be edited; it is built on every
  // call.
  const OptionTrees defaults = BuildOptionTrees();
  const OptionTree& fresh = tree.kind == TreeKind::kCards ? defaults.cards : defaults.movements;
  // Both lists are compared by position, so this relies on `tree` having the same shape as a
  // freshly built tree of its kind.
  const std::vector<const OptionNode*> rows = tree.DepthFirst();
  const std::vector<const OptionNode*> freshRows = fresh.DepthFirst();
  std::vector<ValueOutsideList> outside;
  std::string top;
  for (size_t i = 0; i < rows.size(); ++i) {
    const OptionNode& row = *rows[i];
    // A row is top-level when its address is one of tree.rows; `top` keeps the last such caption
    // to name the children that follow it.
    const bool isTop = std::any_of(tree.rows.begin(), tree.rows.end(),
                                   [&](const OptionNode& t) { return &t == &row; });
    if (isTop) top = row.caption;
    bool ok = true;
    switch (row.editor) {
      case EditorKind::kList:
        ok = std::find(row.allowedValues.begin(), row.allowedValues.end(), row.value) !=
             row.allowedValues.end();
        break;
      case EditorKind::kNumber:
        ok = DayCountInRange(row.value);
        break;
      case EditorKind::kNone:
        // A row without an editor must keep its default, e.g. a movement-tree grouping row must
        // stay "" and "Teknik Servis Kartları" must stay "Aktarılacak".
        ok = i < freshRows.size() && row.value == freshRows[i]->value;
        break;
    }
    if (!ok) outside.push_back({isTop ? row.caption : top + "/" + row.caption, row.value});
  }
  return outside;
}

std::string DescribeValuesOutsideLists(const std::vector<ValueOutsideList>& values) {
  std::string text;
  for (const ValueOutsideList& v : values)
    text += (text.empty() ? "" : "\n") + v.row + ": " + Quoted(v.value);
  return text;
}

OptionNode& ApplyOptionAssignment(OptionTree& tree, std::string_view assignment) {
  // The split is at the first '=', so a path cannot contain '=' while a value may. "Stok
  // Kartları/Eksi Bakiyeler=Aktarılmayacak" gives the path "Stok Kartları/Eksi Bakiyeler" and the
  // value "Aktarılmayacak"; spaces around '=' are kept as part of either side.
  const auto eq = assignment.find('=');
  if (eq == std::string_view::npos)
    throw std::invalid_argument("Expected \"Row/Child row=Value\", got " + Quoted(assignment));
  return SetValueByPath(tree, assignment.substr(0, eq), assignment.substr(eq + 1));
}

}  // namespace devir
