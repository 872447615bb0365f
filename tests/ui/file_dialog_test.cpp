// Qt's own dialogs as a person meets them: a path typed into a filter file dialog keeps its
// letters (the rest of the program upper-cases what is typed), the dialogs open in the folder
// last used, and they speak Turkish.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "options/filter_file.h"
#include "support/test_db.h"
#include "ui/company_selector.h"
#include "ui/option_tree_view.h"
#include "ui/qt_translations.h"
#include "ui/transfer_window.h"
#include "ui/turkish_key_filter.h"
#include "ui/window_dialogs.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

namespace fs = std::filesystem;

class FileDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TestApplication();
    translated_ = InstallQtTranslations();
    filter_ = TurkishUpperCaseFilter::Install();
  }
  static void TearDownTestSuite() {
    delete filter_;
    filter_ = nullptr;
  }

  void SetUp() override {
    window_ = std::make_unique<TransferWindow>(dialogs_);
    dialogs_.SetParentWidget(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // Once the modal file dialog shows: `look` sees it, `typed` is typed into its file name
  // field as keys, and the dialog is accepted. Any other modal window is noted and closed.
  void AnswerFileDialog(const QString& typed, std::function<void(QFileDialog*)> look = {}) {
    QObject::connect(&poll_, &QTimer::timeout, [this, typed, look] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        unexpected_.push_back(box->text());
        box->close();
        return;
      }
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr || dialog == answered_) return;
      answered_ = dialog;
      if (look) look(dialog);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      // The field has the focus, as when a person types into it (the dialog follows the typed
      // path in its list only then).
      QApplication::setActiveWindow(dialog);  // offscreen windows do not activate themselves
      name->setFocus(Qt::OtherFocusReason);
      name->clear();
      test::TypeText(name, typed);
      shownInField_ = name->text();
      QMetaObject::invokeMethod(dialog, "accept");  // as the dialog's own button does
    });
    poll_.start(5);
  }

  static inline bool translated_ = false;
  static inline TurkishUpperCaseFilter* filter_ = nullptr;
  devir::test::TempDir dir_;
  QtWindowDialogs dialogs_;
  std::unique_ptr<TransferWindow> window_;
  QTimer poll_;
  QPointer<QFileDialog> answered_;
  QString shownInField_;
  QStringList unexpected_;
};

TEST_F(FileDialogTest, LowerCasePathTypedIntoTheSaveDialogSavesThere) {
  const fs::path folder = dir_.Path() / "filtre dosyaları";
  fs::create_directories(folder);
  const QString file = QString::fromStdString((folder / "kart listesi.dfd").string());
  window_->FilterTree()->OptionTree().Row(2, 3).value = "Fifo";

  AnswerFileDialog(file);
  window_->SaveFilter();
  poll_.stop();
  EXPECT_EQ(unexpected_, QStringList{});
  EXPECT_EQ(shownInField_, file);  // not "/TMP/.../FİLTRE DOSYALARI/KART LİSTESİ.DFD"
  ASSERT_TRUE(fs::exists(file.toStdString()));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  OptionTrees saved = BuildOptionTrees();
  LoadFilterFile(saved.cards, file.toStdString());
  EXPECT_EQ(saved.cards.Row(2, 3).value, "Fifo");

  // The window's own fields still take Turkish capitals.
  QTest::keyClicks(window_->CbOldCompany()->lineEdit(), "istanbul");
  EXPECT_EQ(window_->CbOldCompany()->lineEdit()->text(), "İSTANBUL");
}

TEST_F(FileDialogTest, OpenDialogStartsInTheFolderLastUsedAndLoadsTheTypedPath) {
  const fs::path folder = dir_.Path() / "yıl sonu";
  fs::create_directories(folder);
  const std::string file = (folder / "ortak.dfd").string();
  OptionTrees other = BuildOptionTrees();
  other.cards.Row(2, 3).value = "Fifo";
  SaveFilterFile(other.cards, file);
  window_->RememberFileDialogFolder(QString::fromStdString(file));

  QString startedIn;
  AnswerFileDialog(QString::fromStdString(file),
                   [&](QFileDialog* dialog) { startedIn = dialog->directory().absolutePath(); });
  window_->LoadFilter();
  poll_.stop();
  EXPECT_EQ(unexpected_, QStringList{});
  EXPECT_EQ(startedIn.toStdString(), folder.string());
  EXPECT_EQ(window_->FilterTree()->OptionTree().Row(2, 3).value, "Fifo");
}

TEST_F(FileDialogTest, QtDialogsSpeakTurkish) {
  ASSERT_TRUE(translated_) << "Qt's translations not found in "
                           << QtTranslationsFolder().toStdString();
  QFileDialog dialog(window_.get(), QString(), QString::fromStdString(dir_.Path().string()),
                     kFilterFileFilter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_NE(lookIn->text(), "Look in:");
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(buttons, nullptr);
  for (QAbstractButton* button : buttons->buttons()) {
    EXPECT_NE(button->text().remove('&'), "Cancel");
    EXPECT_NE(button->text().remove('&'), "Open");
  }
  QMessageBox box(QMessageBox::Question, "Uyarı", "?", QMessageBox::Cancel, window_.get());
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "İptal");
}

}  // namespace
}  // namespace devir::ui
