// The mismatched-balance window.
#include "ui/mismatch_window.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "support/test_db.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

class MismatchWindowTest : public ::testing::Test {
 protected:
  // Runs before every test, ahead of building any MismatchWindow.
  void SetUp() override { test::TestApplication(); }
};

TEST_F(MismatchWindowTest, SaveIsDisabledForAnEmptyList) {
  MismatchList list;
  MismatchWindow window(list);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // With an empty list the window still opens, but saving stays disabled and the grid has zero
  // rows.
  EXPECT_FALSE(window.SaveButton()->isEnabled());
  EXPECT_EQ(window.Grid()->model()->rowCount(), 0);
}

TEST_F(MismatchWindowTest, GridShowsTheRowsReadOnlyInItsColumnOrder) {
  MismatchList list;
  list.Add({"C01", "Işık Gıda", 12.13, -5, 1235, "BORÇ", "USD"});
  MismatchWindow window(list);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(window.windowTitle(), "Uyarı");
  EXPECT_TRUE(window.SaveButton()->isEnabled());
  EXPECT_EQ(window.SaveButton()->text(), "&Kaydet");
  // The save button has a menu of exactly two actions; its default action is the text save.
  ASSERT_EQ(window.SaveButton()->menu()->actions().size(), 2);
  EXPECT_EQ(window.SaveButton()->menu()->defaultAction()->text(), "Text Dosya Olarak Kaydet");

  const QAbstractItemModel* model = window.Grid()->model();
  const QStringList captions{"Cari/Kasa/Banka Kodu", "Cari/Kasa/Banka Adı", "Dövizi",
                             " İ.D.Bakiye ",         "Y.P.B.Bakiye",        "R.P.B.Bakiye",
                             "Borç/Alacak"};
  // The grid's order differs from the order given to Add: the seventh field, "USD", shows in
  // column 2 under "Dövizi", the three amounts fill columns 3 to 5, and "BORÇ" comes last.
  const QStringList values{"C01", "Işık Gıda", "USD", "12.13", "-5", "1235", "BORÇ"};
  ASSERT_EQ(model->columnCount(), captions.size());
  for (int c = 0; c < captions.size(); ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), captions[c]);
    // Numbers are compared as plain text, so 12.13 must show as "12.13" and -5 as "-5".
    EXPECT_EQ(model->index(0, c).data().toString(), values[c]);
    // Both the item flags and the view's edit triggers are checked, so neither route allows
    // editing.
    EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable);
  }
  EXPECT_EQ(window.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(window.Grid()->verticalHeader()->isVisible());

  devir::test::TempDir dir;
  // Writes straight to the given path, with no dialog. The test only checks that the code "C01" is
  // followed by a space somewhere in the file.
  window.SaveText(QString::fromStdString(dir.File("Devir_Bakiye.TXT")));
  std::ifstream in(dir.File("Devir_Bakiye.TXT"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("C01 "), std::string::npos);
}

}  // namespace
}  // namespace devir::ui
