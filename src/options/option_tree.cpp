/*
 * Builds the two option trees from constant row tables and gives access to their rows by place and
 * in depth-first order. Each table row marked as a child goes under the top-level row before it,
 * so the table order fixes both the shape of a tree and the Row(top, child) numbers that phases
 * and transfer_options.cpp use. A row's Group decides both its editor (GroupEditor) and its list
 * words (GroupWords). Walk yields the order that DepthFirst returns, which ValuesOutsideLists
 * compares by position.
 */
#include "options/option_tree.h"

#include <functional>
#include <stdexcept>
#include <utility>

#include "shell/name_value.h"

namespace devir {
namespace {

// kNone marks a row that only groups its children, kFixed a value that cannot be edited, and
// kDayCount the number editor; each other group is a list editor with its own words.
enum class Group {
  kNone,
  kFixed,
  kTransfer,
  kCreation,
  kCostMethod,
  kYesNo,
  kCostElement,
  kBalanceForm,
  kDayCount
};

// `child` puts the row under the nearest top-level row above it; `value` is the default; `icon`
// becomes imageIndex.
struct RowSpec {
  bool child;
  std::string_view caption;
  std::string_view value;
  Group group;
  int icon;
};

// kNoIcon is the same as OptionNode's default imageIndex; child rows use it.
constexpr int kNoIcon = -1;

// clang-format off
constexpr RowSpec kCardRows[] = {
    {false, "Muhasebe Hesap Kartları", words::kTransfer, Group::kTransfer, 10},
    {true,  "Açılış Fişi", words::kCreate, Group::kCreation, kNoIcon},
    {false, "Stok Kartları", words::kTransfer, Group::kTransfer, 0},
    {true,  "Stok Bakiyeleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Eksi Bakiyeler", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Stok Maliyet Yöntemi", words::kAverageOnHand, Group::kCostMethod, kNoIcon},
    {true,  "Depo Bazında Maliyetlendir", words::kYes, Group::kYesNo, kNoIcon},
    {true,  "İskontolar Stok Maliyetinde", words::kInCost, Group::kCostElement, kNoIcon},
    {true,  "Masraflar Stok Maliyetinde", words::kNotInCost, Group::kCostElement, kNoIcon},
    {true,  "Ek Masraflar", words::kNotInCost, Group::kCostElement, kNoIcon},
    {false, "Hizmet / Masraf Kartları", words::kTransfer, Group::kTransfer, 1},
    {false, "Üretim Reçeteleri", words::kTransfer, Group::kTransfer, 15},
    {false, "Cari Kartları", words::kTransfer, Group::kTransfer, 3},
    {true,  "Cari Bakiyeleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Bakiye Aktarım Şekli", words::kNetBalance, Group::kBalanceForm, kNoIcon},
    {true,  "Cari Risk Limitleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {false, "Kasa Kartları", words::kTransfer, Group::kTransfer, 5},
    {true,  "Kasa Bakiyeleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {false, "Banka Kartları", words::kTransfer, Group::kTransfer, 4},
    {true,  "Banka Kartı Bakiyeleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "POS ta Bekleyen Kredi Kartı Tahsilatları", words::kTransfer, Group::kTransfer, kNoIcon},
    {false, "Müşteri Çek Kartları", words::kTransfer, Group::kTransfer, 6},
    {true,  "Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {true,  "Ciro Edilmiş Çek Kartları", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Vadesi Geçmiş Ciro Çeklerinin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Firma Çek Kartları", words::kTransfer, Group::kTransfer, 6},
    {true,  "Vadesi Geçmiş Çeklerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {false, "Müşteri Senet Kartları", words::kTransfer, Group::kTransfer, 7},
    {true,  "Vadesi Geçmiş Eldeki Senetlerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {true,  "Ciro Edilmiş Senet Kartları", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Vadesi Geçmiş Ciro Senetlerinin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Firma Senet Kartları", words::kTransfer, Group::kTransfer, 7},
    {true,  "Vadesi Geçmiş Senetlerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {false, "Personel Sicil Kartları", words::kTransfer, Group::kTransfer, 14},
    {false, "Personel Yönetici Kartları", words::kTransfer, Group::kTransfer, 14},
    {false, "Personel İşyeri Kartı", words::kTransfer, Group::kTransfer, 14},
    {false, "Sabit Kıymet Kartları", words::kTransfer, Group::kTransfer, 34},
    {false, "İşletme Hesap Kartları", words::kTransfer, Group::kTransfer, 10},
    {true,  "Dönem Başı Envanter", words::kCreate, Group::kCreation, kNoIcon},
    {false, "POS Kasa Kartı", words::kTransfer, Group::kTransfer, 33},
    {false, "POS Kasiyer Kartı", words::kTransfer, Group::kTransfer, 33},
    {false, "Yazarkasa Kartları", words::kTransfer, Group::kTransfer, 30},
    {false, "Arıza Kartları", words::kTransfer, Group::kTransfer, 36},
    {false, "Servis Seri Kartları", words::kTransfer, Group::kTransfer, 36},
    {false, "Bakim Anlaşmaları", words::kTransfer, Group::kTransfer, 37},
    {false, "ÖTV Kartları", words::kTransfer, Group::kTransfer, 38},
    {false, "Plasiyer Kartları", words::kTransfer, Group::kTransfer, 40},
    {false, "Rota Kartları", words::kTransfer, Group::kTransfer, 39},
};

// Top-level rows of this tree only group their children; of them only "Üretim Planlama
// Fişleri" carries a value the user may change, and "Teknik Servis Kartları" a fixed one.
constexpr RowSpec kMovementRows[] = {
    {false, "Stok Kartları", "", Group::kNone, 0},
    {true,  "Eksi Bakiyeler", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Stok Maliyet Yöntemi", words::kAverageOnHand, Group::kCostMethod, kNoIcon},
    {true,  "Depo Bazında Maliyetlendir", words::kYes, Group::kYesNo, kNoIcon},
    {true,  "İskontolar Stok Maliyetinde", words::kInCost, Group::kCostElement, kNoIcon},
    {true,  "Masraflar Stok Maliyetinde", words::kNotInCost, Group::kCostElement, kNoIcon},
    {true,  "Ek Masraflar", words::kNotInCost, Group::kCostElement, kNoIcon},
    {false, "Cari Kartları", "", Group::kNone, 3},
    {true,  "Bakiye Aktarım Şekli", words::kNetBalance, Group::kBalanceForm, kNoIcon},
    {false, "Sipariş", "", Group::kNone, 13},
    {true,  "Kapanmayan Sipariş Fişleri", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Kapanmamış Sipariş Fişlerinin Gün sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Üretim Planlama Fişleri", words::kTransfer, Group::kTransfer, 7},
    {true,  "Planlanmış Üretim Fişlerinin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Müşteri Çek Kartları", "", Group::kNone, 6},
    {true,  "Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {true,  "Ciro Edilmiş Çek Kartları", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Vadesi Geçmiş Ciro Çeklerinin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Firma Çek Kartları", "", Group::kNone, 6},
    {true,  "Vadesi Geçmiş Çeklerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {false, "Müşteri Senet Kartları", "", Group::kNone, 7},
    {true,  "Vadesi Geçmiş Eldeki Senetlerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {true,  "Ciro Edilmiş Senet Kartları", words::kTransfer, Group::kTransfer, kNoIcon},
    {true,  "Vadesi Geçmiş Ciro Senetlerinin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
    {false, "Firma Senet Kartları", "", Group::kNone, 7},
    {true,  "Vadesi Geçmiş Senetlerin Gün Sayısı", "1000", Group::kDayCount, kNoIcon},
    {false, "Teknik Servis Kartları", words::kTransfer, Group::kFixed, 36},
    {true,  "Tamirde Bekleyenlerin Gün Sayısı", "100", Group::kDayCount, kNoIcon},
};
// clang-format on

std::vector<std::string> GroupWords(Group group) {
  // The words are in the order the list editor shows them; kNone, kFixed and kDayCount fall
  // through to an empty list.
  switch (group) {
    case Group::kTransfer:
      return {std::string(words::kTransfer), std::string(words::kNoTransfer)};
    case Group::kCreation:
      return {std::string(words::kCreate), std::string(words::kNoCreate)};
    case Group::kCostMethod:
      return {std::string(words::kAverageOnHand), std::string(words::kFifo)};
    case Group::kYesNo:
      return {std::string(words::kYes), std::string(words::kNo)};
    case Group::kCostElement:
      return {std::string(words::kInCost), std::string(words::kNotInCost)};
    case Group::kBalanceForm:
      return {std::string(words::kDebitAndCredit), std::string(words::kNetBalance),
              std::string(words::kDueDates)};
    default:
      return {};
  }
}

// kFixed and kNone both get no editor; they differ only in that a kFixed row's table entry carries
// a value.
EditorKind GroupEditor(Group group) {
  switch (group) {
    case Group::kNone:
    case Group::kFixed:
      return EditorKind::kNone;
    case Group::kDayCount:
      return EditorKind::kNumber;
    default:
      return EditorKind::kList;
  }
}

// Taking the array by reference lets N be deduced, so each table is passed without its size.
template <size_t N>
OptionTree Build(TreeKind kind, std::string name, const RowSpec (&rows)[N]) {
  OptionTree tree{kind, std::move(name), {}};
  for (const RowSpec& row : rows) {
    // Designated initializers must follow OptionNode's member order.
    OptionNode node{.imageIndex = row.icon,
                    .caption = std::string(row.caption),
                    .value = std::string(row.value),
                    .edited = false,
                    .editor = GroupEditor(row.group),
                    .allowedValues = GroupWords(row.group),
                    .children = {}};
    // A child goes under the most recent top-level row, so a table must begin with a top-level
    // row, and trees have only one level of children.
    if (row.child)
      tree.rows.back().children.push_back(std::move(node));
    else
      tree.rows.push_back(std::move(node));
  }
  return tree;
}

// Pre-order walk: each row, then its children. For the cards tree it starts "Muhasebe Hesap
// Kartları", "Açılış Fişi", "Stok Kartları", "Stok Bakiyeleri". Node is OptionNode or const
// OptionNode to serve both DepthFirst overloads. The pointers point into the tree's vectors and
// stay valid only while those vectors are not resized.
template <typename Node, typename Tree>
std::vector<Node*> Walk(Tree& tree) {
  std::vector<Node*> out;
  // std::function lets the lambda call itself through the captured reference.
  std::function<void(Node&)> visit = [&](Node& node) {
    out.push_back(&node);
    for (auto& child : node.children) visit(child);
  };
  for (auto& row : tree.rows) visit(row);
  return out;
}

}  // namespace

// Forwards to the const overload so the range checks live in one place; the const_cast is sound
// because *this is not const here.
OptionNode& OptionTree::Row(int top, int child) {
  return const_cast<OptionNode&>(std::as_const(*this).Row(top, child));
}

const OptionNode& OptionTree::Row(int top, int child) const {
  // Numbering is 1-based. In kCardRows, Row(16, 1) is "Dönem Başı Envanter", the first child of
  // the sixteenth top-level row "İşletme Hesap Kartları".
  if (top < 1 || static_cast<size_t>(top) > rows.size())
    throw std::out_of_range(name + " has no row " + std::to_string(top));
  const OptionNode& parent = rows[static_cast<size_t>(top) - 1];
  // child 0 means the top-level row itself and is returned before the child range check.
  if (child == 0) return parent;
  // The message names both numbers, e.g. "FilterTree has no row 2.9".
  if (child < 0 || static_cast<size_t>(child) > parent.children.size())
    throw std::out_of_range(name + " has no row " + std::to_string(top) + "." +
                            std::to_string(child));
  return parent.children[static_cast<size_t>(child) - 1];
}

std::vector<OptionNode*> OptionTree::DepthFirst() { return Walk<OptionNode>(*this); }

std::vector<const OptionNode*> OptionTree::DepthFirst() const {
  return Walk<const OptionNode>(*this);
}

// These names are what OptionTree::name holds for each kind.
OptionTrees BuildOptionTrees() {
  return {Build(TreeKind::kCards, "FilterTree", kCardRows),
          Build(TreeKind::kMovements, "HareketFilterTree", kMovementRows)};
}

// Returns a reference that lives only as long as the row does.
const std::string& RowValue(const OptionNode& row) { return row.value; }

// Text that ToIntDef cannot read falls back to 0.
int DayCount(const OptionNode& row) { return ToIntDef(row.value, 0); }

}  // namespace devir
