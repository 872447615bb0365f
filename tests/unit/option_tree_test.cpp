/*
 * Checks the two option trees that BuildOptionTrees makes, cards and movements, and what the
 * editing helpers and TransferOptions do to them. The helpers Values, ChildCounts and Icons
 * flatten a tree into vectors so that its whole shape or all its values compare in one assertion.
 * Values follows DepthFirst order, while the other two look only at top rows. Each test builds its
 * own trees, so a change made in one test never reaches another.
 */
#include "options/option_tree.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "options/option_editing.h"
#include "options/transfer_options.h"

namespace devir {
namespace {

// Gives one entry per row in DepthFirst order, each top row followed by its children, so a
// "before" and an "after" vector line up index by index with the pointers DepthFirst returns.
std::vector<std::string> Values(const OptionTree& tree) {
  std::vector<std::string> out;
  for (const OptionNode* row : tree.DepthFirst()) out.push_back(row->value);
  return out;
}

std::vector<size_t> ChildCounts(const OptionTree& tree) {
  std::vector<size_t> out;
  for (const OptionNode& row : tree.rows) out.push_back(row.children.size());
  return out;
}

std::vector<int> Icons(const OptionTree& tree) {
  std::vector<int> out;
  for (const OptionNode& row : tree.rows) out.push_back(row.imageIndex);
  return out;
}

TEST(BuildOptionTrees, ShapeIconsAndNames) {
  const OptionTrees trees = BuildOptionTrees();
  EXPECT_EQ(trees.cards.name, "FilterTree");
  EXPECT_EQ(trees.movements.name, "HareketFilterTree");
  // The counts follow from the child counts below. The cards tree has 25 top rows and
  // 1+7+3+1+2+3+1+3+1+1 = 23 children, which makes 48. The movements tree has 9 top rows and
  // 6+1+2+1+3+1+3+1+1 = 19 children, which makes 28.
  EXPECT_EQ(trees.cards.DepthFirst().size(), 48u);
  EXPECT_EQ(trees.movements.DepthFirst().size(), 28u);
  EXPECT_EQ(ChildCounts(trees.cards), (std::vector<size_t>{1, 7, 0, 0, 3, 1, 2, 3, 1, 3, 1, 0, 0,
                                                           0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ChildCounts(trees.movements), (std::vector<size_t>{6, 1, 2, 1, 3, 1, 3, 1, 1}));
  EXPECT_EQ(Icons(trees.cards),
            (std::vector<int>{10, 0,  1,  15, 3,  5,  4,  6,  6,  7,  7,  14, 14,
                              14, 34, 10, 33, 33, 30, 36, 36, 37, 38, 40, 39}));
  EXPECT_EQ(Icons(trees.movements), (std::vector<int>{0, 3, 13, 7, 6, 6, 7, 7, 36}));
  // Freshly built trees carry no edit marks, and only top rows have an icon: every child holds -1.
  for (const OptionTree* tree : {&trees.cards, &trees.movements})
    for (const OptionNode* row : tree->DepthFirst()) {
      EXPECT_FALSE(row->edited) << row->caption;
      for (const OptionNode& child : row->children) EXPECT_EQ(child.imageIndex, -1);
    }
}

TEST(BuildOptionTrees, EveryDefaultIsOneOfItsRowsValues) {
  const OptionTrees trees = BuildOptionTrees();
  for (const OptionTree* tree : {&trees.cards, &trees.movements})
    for (const OptionNode* row : tree->DepthFirst()) {
      SCOPED_TRACE(tree->name + " / " + row->caption);
      // The switch covers each EditorKind. A list row's default must be one of its allowed values,
      // a number row starts at "100" or "1000" with no list, and a row with no editor has no list
      // either.
      switch (row->editor) {
        case EditorKind::kList:
          EXPECT_NE(std::find(row->allowedValues.begin(), row->allowedValues.end(), row->value),
                    row->allowedValues.end());
          break;
        case EditorKind::kNumber:
          EXPECT_TRUE(row->value == "100" || row->value == "1000") << row->value;
          EXPECT_TRUE(row->allowedValues.empty());
          break;
        case EditorKind::kNone:
          EXPECT_TRUE(row->allowedValues.empty());
          break;
      }
    }
}

TEST(BuildOptionTrees, RowsThePhasesReadByPlace) {
  const OptionTrees trees = BuildOptionTrees();
  struct Case {
    const OptionTree* tree;
    int top, child;
    const char* caption;
    const char* value;
  };
  // Rows are addressed by place. The top index starts at 1, child 0 means the top row itself, and
  // children also start at 1. For example, (2, 7) is the seventh and last child of the second top
  // row, and (25, 0) is the last top row. Inserting or moving a row shifts every place after it.
  const Case cases[] = {
      {&trees.cards, 1, 1, "Açılış Fişi", "Oluşturulacak"},
      {&trees.cards, 2, 3, "Stok Maliyet Yöntemi", "Eldekilerin Ortalaması"},
      {&trees.cards, 2, 7, "Ek Masraflar", "Hesaplanmasın"},
      {&trees.cards, 5, 2, "Bakiye Aktarım Şekli", "Bakiye Aktarılsın"},
      {&trees.cards, 8, 3, "Vadesi Geçmiş Ciro Çeklerinin Gün Sayısı", "100"},
      {&trees.cards, 16, 1, "Dönem Başı Envanter", "Oluşturulacak"},
      {&trees.cards, 25, 0, "Rota Kartları", "Aktarılacak"},
      {&trees.movements, 1, 0, "Stok Kartları", ""},
      {&trees.movements, 3, 2, "Kapanmamış Sipariş Fişlerinin Gün sayısı", "100"},
      {&trees.movements, 4, 0, "Üretim Planlama Fişleri", "Aktarılacak"},
      {&trees.movements, 9, 1, "Tamirde Bekleyenlerin Gün Sayısı", "100"},
  };
  for (const Case& c : cases) {
    const OptionNode& row = c.tree->Row(c.top, c.child);
    EXPECT_EQ(row.caption, c.caption) << c.top << "." << c.child;
    // RowValue, not the raw value field, is compared here, and for the movements tree's "Stok
    // Kartları" top row it gives "".
    EXPECT_EQ(RowValue(row), c.value) << c.caption;
  }
  // There are only 25 top rows, and the third one has no children, so both places are out of
  // range.
  EXPECT_THROW(trees.cards.Row(26), std::out_of_range);
  EXPECT_THROW(trees.cards.Row(3, 1), std::out_of_range);
}

TEST(OptionEditing, WhichRowsMayBeEdited) {
  const OptionTrees trees = BuildOptionTrees();
  for (const OptionNode* row : trees.cards.DepthFirst())
    EXPECT_TRUE(row->Editable()) << row->caption;
  // In the movements tree every child may be edited, but among the top rows only "Üretim Planlama
  // Fişleri" may be.
  for (size_t i = 0; i < trees.movements.rows.size(); ++i) {
    const OptionNode& top = trees.movements.rows[i];
    EXPECT_EQ(top.Editable(), top.caption == "Üretim Planlama Fişleri") << top.caption;
    for (const OptionNode& child : top.children) EXPECT_TRUE(child.Editable()) << child.caption;
  }
  // The ninth movements top row may not be edited, yet it still holds a transfer value.
  EXPECT_EQ(trees.movements.Row(9).value, "Aktarılacak");
  EXPECT_EQ(trees.cards.Row(5, 2).allowedValues,
            (std::vector<std::string>{"Borç Alacak Aktarılsın", "Bakiye Aktarılsın",
                                      "Vadeler/Taksitler Aktarılsın"}));
  EXPECT_EQ(trees.movements.Row(1, 2).allowedValues,
            (std::vector<std::string>{"Eldekilerin Ortalaması", "Fifo"}));
}

TEST(DayCount, WholeNumbersElseZero) {
  OptionNode row;
  // Only a plain run of digits counts. Empty text, letters, decimals and list captions all give 0.
  for (auto [text, days] : {std::pair{"1000", 1000},
                            {"15", 15},
                            {"", 0},
                            {"abc", 0},
                            {"12.5", 0},
                            {"Aktarılacak", 0}}) {
    row.value = text;
    EXPECT_EQ(DayCount(row), days) << text;
  }
}

TEST(CheckBoxes, CardsClickSetsTopRowsOnly) {
  TransferOptions options;
  OptionTree& tree = options.Trees().cards;
  // This child is changed before the click so that the test can show the click leaves children as
  // they were.
  tree.Row(2, 2).value = "Aktarılmayacak";  // a user's earlier choice on a child
  const std::vector<std::string> before = Values(tree);

  options.ClickCards(false);
  EXPECT_FALSE(options.Cards().checked);
  const std::vector<OptionNode*> rows = tree.DepthFirst();
  for (size_t i = 0; i < rows.size(); ++i) {
    // A row counts as a top row when its address is one of the elements of tree.rows, because
    // DepthFirst hands back pointers into the tree itself.
    const bool top = std::any_of(tree.rows.begin(), tree.rows.end(),
                                 [&](const OptionNode& r) { return &r == rows[i]; });
    EXPECT_EQ(rows[i]->value, top ? "Aktarılmayacak" : before[i]) << rows[i]->caption;
  }
  options.ClickCards(true);
  for (const OptionNode& top : tree.rows) EXPECT_EQ(top.value, "Aktarılacak");
  // Clicks on the cards boxes never touch the movements tree.
  EXPECT_EQ(Values(options.Trees().movements), Values(BuildOptionTrees().movements));
}

TEST(CheckBoxes, BalancesClickSetsTheSixBalanceRowsOnly) {
  TransferOptions options;
  const OptionTree& tree = options.Trees().cards;
  const std::vector<std::string> before = Values(tree);
  // The balances box changes exactly six rows, spread over several top rows. Checking it again
  // here gives back the values the tree started with.
  options.ClickBalances(false);
  const std::vector<std::string> after = Values(tree);
  const std::vector<OptionNode*> rows = options.Trees().cards.DepthFirst();
  std::vector<std::string> changed;
  for (size_t i = 0; i < rows.size(); ++i)
    if (before[i] != after[i]) changed.push_back(rows[i]->caption + "=" + after[i]);
  EXPECT_EQ(changed,
            (std::vector<std::string>{
                "Açılış Fişi=Oluşturulmayacak", "Stok Bakiyeleri=Aktarılmayacak",
                "Cari Bakiyeleri=Aktarılmayacak", "Kasa Bakiyeleri=Aktarılmayacak",
                "Banka Kartı Bakiyeleri=Aktarılmayacak", "Dönem Başı Envanter=Oluşturulmayacak"}));
  options.ClickBalances(true);
  EXPECT_EQ(Values(tree), before);
}

TEST(CheckBoxes, SwitchingKindsOfRunChecksBoxesWithoutTheirEffects) {
  TransferOptions options;
  // All three boxes are unchecked with their click effects before the run kind is switched.
  options.ClickCards(false);
  options.ClickBalances(false);
  options.ClickUserSettings(false);
  const std::vector<std::string> cards = Values(options.Trees().cards);

  options.SetMovementRun(true);
  EXPECT_TRUE(options.MovementRun());
  EXPECT_EQ(&options.ActiveTree(), &options.Trees().movements);
  EXPECT_EQ(options.ActiveTreeLabel(), "Hareketler");
  EXPECT_EQ(options.NewCompanyLabel(), "Yeni Çalışılacak Firma Kodu");
  for (const CheckBoxState& box : {options.UserSettings(), options.Cards(), options.Balances()}) {
    EXPECT_TRUE(box.checked);
    EXPECT_FALSE(box.enabled);
  }
  // While the box is disabled, a click neither changes its check nor runs its effect.
  options.ClickCards(false);  // a disabled box takes no clicks
  EXPECT_TRUE(options.Cards().checked);

  // Switching back re-enables the boxes and keeps them checked, but the cards values still show
  // the earlier unchecking. Checking a box by program runs no click effect.
  options.SetMovementRun(false);
  EXPECT_EQ(&options.ActiveTree(), &options.Trees().cards);
  EXPECT_EQ(options.ActiveTreeLabel(), "Kart/Bakiye");
  EXPECT_EQ(options.NewCompanyLabel(), "Yeni Çalışılacak Firma");
  for (const CheckBoxState& box : {options.UserSettings(), options.Cards(), options.Balances()}) {
    EXPECT_TRUE(box.checked);
    EXPECT_TRUE(box.enabled);
  }
  EXPECT_EQ(Values(options.Trees().cards), cards) << "the program's checks ran no click effect";
}

TEST(NegativeStockWarning, CardsTree) {
  struct Case {
    // The function gets the row being edited and the text still in the editor, which has not yet
    // been stored in that row. In every case below, a warning comes exactly when an edit to child
    // 1, 2 or 4 leaves child 1 at "Aktarılacak", child 2 at "Aktarılmayacak" and child 4 at
    // "Evet".
    int child;  // the edited child of "Stok Kartları"
    const char* editorText;
    const char* balances;  // 2.1
    const char* negative;  // 2.2
    const char* perDepot;  // 2.4
    bool warns;
  };
  const Case cases[] = {
      {2, "Aktarılmayacak", "Aktarılacak", "Aktarılacak", "Evet", true},
      {2, "Aktarılacak", "Aktarılacak", "Aktarılmayacak", "Evet", false},
      {4, "Hayır", "Aktarılacak", "Aktarılmayacak", "Evet", false},
      {4, "Evet", "Aktarılacak", "Aktarılmayacak", "Hayır", true},
      {1, "Aktarılacak", "Aktarılmayacak", "Aktarılmayacak", "Evet", true},
      {1, "Aktarılmayacak", "Aktarılacak", "Aktarılmayacak", "Evet", false},
      {3, "Fifo", "Aktarılacak", "Aktarılmayacak", "Evet", false},  // not a row that takes part
  };
  for (const Case& c : cases) {
    OptionTree tree = BuildOptionTrees().cards;
    tree.Row(2, 1).value = c.balances;
    tree.Row(2, 2).value = c.negative;
    tree.Row(2, 4).value = c.perDepot;
    // The tree is rebuilt for each case, so the three children start from the case's own values.
    EXPECT_EQ(NeedsNegativeStockWarning(tree, tree.Row(2, c.child), c.editorText), c.warns)
        << "row 2." << c.child << " := " << c.editorText;
  }
}

TEST(NegativeStockWarning, MovementsTree) {
  OptionTree tree = BuildOptionTrees().movements;
  // In the movements tree the same check is made on children 1 and 3 of the first top row.
  EXPECT_TRUE(NeedsNegativeStockWarning(tree, tree.Row(1, 1), "Aktarılmayacak"));
  EXPECT_FALSE(NeedsNegativeStockWarning(tree, tree.Row(1, 1), "Aktarılacak"));
  tree.Row(1, 1).value = "Aktarılmayacak";
  EXPECT_TRUE(NeedsNegativeStockWarning(tree, tree.Row(1, 3), "Evet"));
  EXPECT_FALSE(NeedsNegativeStockWarning(tree, tree.Row(1, 3), "Hayır"));
  EXPECT_FALSE(NeedsNegativeStockWarning(tree, tree.Row(2, 1), "Aktarılmayacak"));
}

TEST(OptionEditing, EndingAnEditStoresOnlyAChange) {
  OptionTree tree = BuildOptionTrees().cards;
  OptionNode& row = tree.Row(2, 4);
  // The text "Evet" equals the stored value, so nothing is stored, the call returns false and the
  // edit mark stays unset.
  EXPECT_FALSE(StoreEditedValue(row, "Evet"));
  EXPECT_FALSE(row.edited);
  EXPECT_TRUE(StoreEditedValue(row, "Hayır"));
  EXPECT_TRUE(row.edited);
  EXPECT_EQ(row.value, "Hayır");
}

TEST(SetValueByPath, ChangesAllowedValuesOnly) {
  OptionTrees trees = BuildOptionTrees();
  // A path is "top caption/child caption". The call returns the row it changed and marks that row
  // as edited.
  EXPECT_EQ(&SetValueByPath(trees.cards, "Stok Kartları/Stok Maliyet Yöntemi", "Fifo"),
            &trees.cards.Row(2, 3));
  EXPECT_EQ(trees.cards.Row(2, 3).value, "Fifo");
  EXPECT_TRUE(trees.cards.Row(2, 3).edited);
  // This caption itself contains " / ", yet the path still resolves to the single top row 3.
  SetValueByPath(trees.cards, "Hizmet / Masraf Kartları", "Aktarılmayacak");
  EXPECT_EQ(trees.cards.Row(3).value, "Aktarılmayacak");
  // The assignment is split at its first '=', so a value holding a '/' survives whole.
  ApplyOptionAssignment(trees.cards,
                        "Cari Kartları/Bakiye Aktarım Şekli=Vadeler/Taksitler Aktarılsın");
  EXPECT_EQ(trees.cards.Row(5, 2).value, "Vadeler/Taksitler Aktarılsın");
  // Number rows take any whole number in range, not only their default.
  SetValueByPath(trees.movements, "Sipariş/Kapanmamış Sipariş Fişlerinin Gün sayısı", "45");
  EXPECT_EQ(trees.movements.Row(3, 2).value, "45");
  SetValueByPath(trees.movements, "Üretim Planlama Fişleri", "Aktarılmayacak");
  EXPECT_EQ(trees.movements.Row(4).value, "Aktarılmayacak");

  struct Bad {
    OptionTree* tree;
    const char* path;
    const char* value;
    const char* message;
  };
  // A case with a null message checks only that std::invalid_argument is thrown. The refusals
  // cover a value outside the list, a value whose case differs, an unknown child, a child named
  // without its parent, a decimal, numbers outside 0 to 99999, and rows that may not be edited.
  const Bad bad[] = {
      {&trees.cards, "Stok Kartları/Stok Maliyet Yöntemi", "LIFO",
       "\"LIFO\" is not a value of \"Stok Kartları/Stok Maliyet Yöntemi\"; allowed: "
       "\"Eldekilerin Ortalaması\", \"Fifo\""},
      {&trees.cards, "Stok Kartları/Stok Maliyet Yöntemi", "fifo", nullptr},
      {&trees.cards, "Stok Kartları/Yok", "Fifo", "FilterTree has no row \"Stok Kartları/Yok\""},
      {&trees.cards, "Stok Maliyet Yöntemi", "Fifo", nullptr},  // a child needs its parent
      {&trees.cards, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", "12.5",
       "\"Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı\" takes a whole number "
       "of days from 0 to 99999, not \"12.5\""},
      // The number editor's own limits.
      {&trees.cards, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", "-5",
       nullptr},
      {&trees.cards, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", "100000",
       nullptr},
      {&trees.movements, "Teknik Servis Kartları", "Aktarılmayacak",
       "The value of \"Teknik Servis Kartları\" in HareketFilterTree cannot be changed"},
      {&trees.movements, "Stok Kartları", "Aktarılacak", nullptr},
  };
  for (const Bad& b : bad) {
    const std::vector<std::string> before = Values(*b.tree);
    try {
      SetValueByPath(*b.tree, b.path, b.value);
      ADD_FAILURE() << b.path << " := " << b.value << " was accepted";
    } catch (const std::invalid_argument& e) {
      if (b.message) {
        EXPECT_EQ(std::string(e.what()), b.message);
      }
    }
    // A refused change leaves every value in the tree as it was, including the rows it did not
    // name.
    EXPECT_EQ(Values(*b.tree), before) << b.path;
  }
  // An assignment without '=' is refused.
  EXPECT_THROW(ApplyOptionAssignment(trees.cards, "Stok Kartları"), std::invalid_argument);
}

}  // namespace
}  // namespace devir
