// The in-place editors of the option trees.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <utility>

#include "options/option_editing.h"
#include "options/transfer_options.h"
#include "ui/option_tree_view.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

QStringList Items(const QComboBox& box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
  return items;
}

class OptionEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { test::TestApplication(); }

  // A view of one of the trees, on screen so that rows have places to click.
  OptionTreeView& Show(OptionTree& tree) {
    view_ = std::make_unique<OptionTreeView>(tree);
    view_->resize(500, 900);
    view_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    // Active, so that editors hold the focus and lose it to clicks as on a desktop.
    view_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    return *view_;
  }

  OptionNode& Row(OptionTree& tree, const char* path) {
    OptionNode* row = FindRowByPath(tree, path);
    if (row == nullptr) ADD_FAILURE() << "no row " << path;
    return *row;
  }

  // Goes to a row and opens its value's editor, as F2 does.
  QWidget* Select(OptionNode& row) {
    view_->setCurrentItem(view_->ItemOf(row));
    QTest::keyClick(view_.get(), Qt::Key_F2);
    return view_->OpenEditor();
  }

  void ClickOn(const OptionNode& row, int column) {
    QTreeWidgetItem* item = view_->ItemOf(row);
    view_->scrollToItem(item);
    const QRect cell = view_->visualRect(view_->indexFromItem(item, column));
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, cell.center());
  }

  TransferOptions options_;
  std::unique_ptr<OptionTreeView> view_;
};

TEST_F(OptionEditorTest, EachRowGetsItsEditor) {
  struct Case {
    bool movements;
    const char* path;
    QStringList items;  // empty: the number editor
  } cases[] = {
      {false, "Stok Kartları", {"Aktarılacak", "Aktarılmayacak"}},
      {false, "Muhasebe Hesap Kartları/Açılış Fişi", {"Oluşturulacak", "Oluşturulmayacak"}},
      {false, "Stok Kartları/Stok Maliyet Yöntemi", {"Eldekilerin Ortalaması", "Fifo"}},
      {false,
       "Cari Kartları/Bakiye Aktarım Şekli",
       {"Borç Alacak Aktarılsın", "Bakiye Aktarılsın", "Vadeler/Taksitler Aktarılsın"}},
      {false, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı", {}},
      {true, "Stok Kartları/Depo Bazında Maliyetlendir", {"Evet", "Hayır"}},
      {true, "Üretim Planlama Fişleri", {"Aktarılacak", "Aktarılmayacak"}},
      {true, "Sipariş/Kapanmamış Sipariş Fişlerinin Gün sayısı", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OptionTree& tree = c.movements ? options_.Trees().movements : options_.Trees().cards;
    Show(tree);
    OptionNode& row = Row(tree, c.path);
    QWidget* editor = Select(row);
    ASSERT_NE(editor, nullptr);
    if (c.items.isEmpty()) {
      auto* number = qobject_cast<QSpinBox*>(editor);
      ASSERT_NE(number, nullptr);
      EXPECT_EQ(number->value(), DayCount(row));
    } else {
      auto* list = qobject_cast<QComboBox*>(editor);
      ASSERT_NE(list, nullptr);
      EXPECT_FALSE(list->isEditable());
      EXPECT_EQ(Items(*list), c.items);
      EXPECT_EQ(list->currentText(), QString::fromStdString(row.value));
    }
  }
}

TEST_F(OptionEditorTest, ListAcceptsOnlyItsItems) {
  OptionTree& tree = options_.Trees().cards;
  Show(tree);
  OptionNode& row = Row(tree, "Stok Kartları/Depo Bazında Maliyetlendir");
  auto* list = qobject_cast<QComboBox*>(Select(row));
  ASSERT_NE(list, nullptr);
  QTest::keyClicks(list, "XQZ");  // no item starts so: nothing is chosen
  EXPECT_EQ(list->currentText(), "Evet");
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentText(), "Hayır");
  view_->CloseEditor();
  EXPECT_EQ(row.value, "Hayır");
  EXPECT_TRUE(row.edited);
}

TEST_F(OptionEditorTest, ClickingAnotherRowStoresTheValueClickingTheEditedRowKeepsEditing) {
  OptionTree& tree = options_.Trees().cards;
  Show(tree);
  OptionNode& negative = Row(tree, "Stok Kartları/Eksi Bakiyeler");
  OptionNode& days = Row(tree, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı");
  OptionNode& method = Row(tree, "Stok Kartları/Stok Maliyet Yöntemi");

  auto* list = qobject_cast<QComboBox*>(Select(negative));
  ASSERT_NE(list, nullptr);
  list->setCurrentText("Aktarılmayacak");
  ClickOn(negative, OptionTreeView::kCaptionColumn);  // inside the edited row
  EXPECT_EQ(view_->OpenEditor(), list);
  EXPECT_EQ(negative.value, "Aktarılacak");  // not stored yet

  ClickOn(days, OptionTreeView::kCaptionColumn);  // another row: stored, no editor opened
  EXPECT_EQ(negative.value, "Aktarılmayacak");
  EXPECT_TRUE(negative.edited);
  EXPECT_EQ(view_->ItemOf(negative)->text(OptionTreeView::kValueColumn), "Aktarılmayacak");
  EXPECT_EQ(view_->OpenEditor(), nullptr);

  auto* number = qobject_cast<QSpinBox*>(Select(days));
  ASSERT_NE(number, nullptr);
  number->setValue(250);
  ClickOn(method, OptionTreeView::kValueColumn);
  EXPECT_EQ(days.value, "250");
  EXPECT_EQ(view_->OpenEditor(), nullptr);

  // A double-click opens the editor; passing through without choosing leaves the row as it was.
  QTreeWidgetItem* item = view_->ItemOf(method);
  QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {},
                     view_->visualRect(view_->indexFromItem(item, 1)).center());
  EXPECT_EQ(view_->EditedRow(), &method);
  ClickOn(negative, OptionTreeView::kValueColumn);
  EXPECT_FALSE(method.edited);
  EXPECT_EQ(method.value, "Eldekilerin Ortalaması");
}

// Arrow keys only move: no editor opens and no value changes on the way. Tab leaves the tree in
// one step, from a row or from an open editor (whose value is kept).
TEST_F(OptionEditorTest, ArrowsMoveWithoutEditingAndTabLeavesTheTree) {
  OptionTree& tree = options_.Trees().cards;
  QWidget window;
  view_ = std::make_unique<OptionTreeView>(tree, &window);
  auto* after = new QSpinBox(&window);
  after->move(0, 600);
  view_->resize(500, 580);
  window.resize(500, 700);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const std::vector<const OptionNode*> rows = std::as_const(tree).DepthFirst();
  std::vector<std::string> before;
  for (const OptionNode* row : rows) before.push_back(row->value);

  view_->setFocus();
  view_->setCurrentItem(view_->ItemOf(Row(tree, "Stok Kartları")));
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Up, Qt::Key_Home})
    QTest::keyClick(view_.get(), key);
  EXPECT_EQ(view_->OpenEditor(), nullptr);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->value, before[i]) << rows[i]->caption;

  QTest::keyClick(view_.get(), Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());

  view_->setFocus();
  OptionNode& days = Row(tree, "Müşteri Çek Kartları/Vadesi Geçmiş Eldeki Çeklerin Gün Sayısı");
  auto* number = qobject_cast<QSpinBox*>(Select(days));
  ASSERT_NE(number, nullptr);
  number->setValue(12);
  QTest::keyClick(number, Qt::Key_Tab);
  EXPECT_EQ(days.value, "12");
  EXPECT_EQ(view_->OpenEditor(), nullptr);
  EXPECT_TRUE(after->hasFocus());
  view_.release();  // the window owns it
}

// A value that differs from its default is marked and goes back by "Varsayılana dön"; the
// children of a top row set to "Aktarılmayacak" are shown as not applying.
TEST_F(OptionEditorTest, ChangedValuesAreMarkedAndGoBackToTheirDefault) {
  OptionTree& tree = options_.Trees().cards;
  Show(tree);
  OptionNode& stock = Row(tree, "Stok Kartları");
  OptionNode& method = Row(tree, "Stok Kartları/Stok Maliyet Yöntemi");
  QTreeWidgetItem* methodItem = view_->ItemOf(method);
  EXPECT_FALSE(methodItem->font(OptionTreeView::kValueColumn).bold());

  qobject_cast<QComboBox*>(Select(method))->setCurrentText("Fifo");
  view_->CloseEditor();
  EXPECT_TRUE(methodItem->font(OptionTreeView::kValueColumn).bold());
  EXPECT_TRUE(methodItem->toolTip(OptionTreeView::kValueColumn).contains("Eldekilerin Ortalaması"));

  const QColor normal = methodItem->foreground(OptionTreeView::kCaptionColumn).color();
  qobject_cast<QComboBox*>(Select(stock))->setCurrentText("Aktarılmayacak");
  view_->CloseEditor();
  EXPECT_NE(methodItem->foreground(OptionTreeView::kCaptionColumn).color(), normal);
  EXPECT_TRUE(methodItem->toolTip(OptionTreeView::kValueColumn).contains("uygulanmaz"));

  view_->setCurrentItem(methodItem);
  QAction* reset = nullptr;
  for (QAction* action : view_->actions())
    if (action->text() == "Varsayılana dön") reset = action;
  ASSERT_NE(reset, nullptr);
  reset->trigger();
  EXPECT_EQ(method.value, "Eldekilerin Ortalaması");
  EXPECT_FALSE(methodItem->font(OptionTreeView::kValueColumn).bold());
  EXPECT_EQ(stock.value, "Aktarılmayacak");  // only the current row

  EXPECT_TRUE(view_->ResetToDefault(true));
  EXPECT_EQ(stock.value, "Aktarılacak");
  EXPECT_EQ(methodItem->foreground(OptionTreeView::kCaptionColumn).color(), normal);
}

TEST_F(OptionEditorTest, MovementTreeTopRowsLockedExceptProductionPlanning) {
  OptionTree& tree = options_.Trees().movements;
  Show(tree);
  for (OptionNode& top : tree.rows) {
    SCOPED_TRACE(top.caption);
    const bool editable = top.caption == "Üretim Planlama Fişleri";
    EXPECT_EQ(Select(top) != nullptr, editable);
    EXPECT_EQ(bool(view_->ItemOf(top)->flags() & Qt::ItemIsEditable), editable);
    for (OptionNode& child : top.children) EXPECT_NE(Select(child), nullptr) << child.caption;
  }
  // Nothing lets the fixed value of "Teknik Servis Kartları" change.
  OptionNode& service = Row(tree, "Teknik Servis Kartları");
  ClickOn(service, OptionTreeView::kValueColumn);
  EXPECT_EQ(view_->OpenEditor(), nullptr);
  EXPECT_EQ(service.value, "Aktarılacak");
}

TEST_F(OptionEditorTest, UnknownLoadedValueSurvivesPassingThroughItsRow) {
  OptionTree& tree = options_.Trees().cards;
  Show(tree);
  OptionNode& method = Row(tree, "Stok Kartları/Stok Maliyet Yöntemi");
  method.value = "Son Alış";  // as a hand-edited filter file may bring it
  view_->RefreshValues();
  auto* list = qobject_cast<QComboBox*>(Select(method));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->currentIndex(), -1);
  view_->CloseEditor();
  EXPECT_EQ(method.value, "Son Alış");
  EXPECT_FALSE(method.edited);
}

TEST_F(OptionEditorTest, TreeShowsCaptionsValuesIconsAndBoldTopRows) {
  OptionTree& tree = options_.Trees().cards;
  OptionTreeView& view = Show(tree);
  EXPECT_EQ(view.headerItem()->text(0), "Başlık");
  EXPECT_EQ(view.headerItem()->text(1), "Değer");
  // The value column keeps its width; the caption column takes the rest, at least 260.
  EXPECT_EQ(view.columnWidth(1), 170);
  EXPECT_EQ(view.columnWidth(0), std::max(260, view.viewport()->width() - 170));
  ASSERT_EQ(view.topLevelItemCount(), static_cast<int>(tree.rows.size()));
  for (int i = 0; i < view.topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = view.topLevelItem(i);
    SCOPED_TRACE(top->text(0).toStdString());
    EXPECT_TRUE(top->font(0).bold());
    EXPECT_FALSE(top->icon(0).isNull());
    EXPECT_TRUE(top->isExpanded());
    for (int c = 0; c < top->childCount(); ++c) {
      EXPECT_FALSE(top->child(c)->font(0).bold());
      EXPECT_TRUE(top->child(c)->icon(0).isNull());
    }
  }
  EXPECT_EQ(view.topLevelItem(1)->child(0)->text(0), "Stok Bakiyeleri");
  EXPECT_EQ(view.topLevelItem(1)->child(0)->text(1), "Aktarılacak");
}

// Long captions can be read whole and the columns follow the view's width.
TEST_F(OptionEditorTest, CaptionsShowWholeAndColumnsFollowTheWidth) {
  OptionTree& tree = options_.Trees().cards;
  OptionTreeView& view = Show(tree);
  for (QTreeWidgetItemIterator it(&view); *it; ++it) {
    EXPECT_EQ((*it)->toolTip(0), (*it)->text(0));
    EXPECT_EQ((*it)->toolTip(1), (*it)->text(1));
  }
  view.resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.columnWidth(0) + view.columnWidth(1), view.viewport()->width());
  view.resize(380, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.columnWidth(0), 260);  // never narrower; the view scrolls instead

  // A value changed through the editor shows whole in its tooltip too.
  OptionNode& form = Row(tree, "Cari Kartları/Bakiye Aktarım Şekli");
  auto* list = qobject_cast<QComboBox*>(Select(form));
  ASSERT_NE(list, nullptr);
  list->setCurrentText("Vadeler/Taksitler Aktarılsın");
  view.CloseEditor();
  const QString tip = view.ItemOf(form)->toolTip(1);
  EXPECT_TRUE(tip.startsWith("Vadeler/Taksitler Aktarılsın\n")) << tip.toStdString();
}

// After Escape closed an editor, F2, Space or Enter open it again from the keyboard.
TEST_F(OptionEditorTest, KeyboardOpensTheEditorAgain) {
  OptionTree& tree = options_.Trees().cards;
  Show(tree);
  OptionNode& method = Row(tree, "Stok Kartları/Stok Maliyet Yöntemi");
  for (Qt::Key key : {Qt::Key_F2, Qt::Key_Space, Qt::Key_Return}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    QWidget* editor = Select(method);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_EQ(view_->OpenEditor(), nullptr);
    QTest::keyClick(view_.get(), key);
    EXPECT_NE(view_->OpenEditor(), nullptr);
    EXPECT_EQ(view_->EditedRow(), &method);
  }
  // A row whose value is fixed opens nothing.
  OptionNode& service = Row(options_.Trees().movements, "Teknik Servis Kartları");
  Show(options_.Trees().movements);
  view_->setCurrentItem(view_->ItemOf(service));
  QTest::keyClick(view_.get(), Qt::Key_F2);
  EXPECT_EQ(view_->OpenEditor(), nullptr);
}

}  // namespace
}  // namespace devir::ui
