// Typed characters reach every field upper-cased by Turkish rules; the sign-in dialog.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ui/login_dialog.h"
#include "ui/turkish_key_filter.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

class TypedTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::TestApplication();
    filter_ = TurkishUpperCaseFilter::Install();
  }
  static void TearDownTestSuite() {
    delete filter_;
    filter_ = nullptr;
  }

  // Types each character as its own key press carrying that text, as a keyboard sends it.
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text)
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }

  static inline TurkishUpperCaseFilter* filter_ = nullptr;
};

TEST_F(TypedTextTest, EveryFieldReceivesTurkishCapitals) {
  struct Case {
    QString typed;
    QString shown;
  } cases[] = {{"istanbul", "İSTANBUL"},
               {"ılık", "ILIK"},
               {"çğöşü", "ÇĞÖŞÜ"},
               {"Ab-1 x.ä", "AB-1 X.ä"}};  // other characters stay as they are
  for (const Case& c : cases) {
    QLineEdit edit;
    Type(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.shown) << c.typed.toStdString();
  }
  // Keys typed the usual test way pass the same filter.
  QLineEdit edit;
  QTest::keyClicks(&edit, "istanbul");
  EXPECT_EQ(edit.text(), "İSTANBUL");
}

// The dialog says which company it signs in to and offers a name, leaving the password to type.
TEST_F(TypedTextTest, SignInDialogNamesItsCompanyAndOffersAName) {
  LoginDialog dialog(SignInPrompt{kTargetSide, "B2026", "Bayi <Ltd>", "ADMIN"});
  const QString text = dialog.CompanyLabel()->text();
  EXPECT_TRUE(text.contains("Yeni Çalışılacak Firma")) << text.toStdString();
  EXPECT_TRUE(text.contains("B2026")) << text.toStdString();
  EXPECT_TRUE(text.contains("Bayi &lt;Ltd&gt;")) << text.toStdString();
  EXPECT_EQ(dialog.UserName(), "ADMIN");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Type(dialog.PasswordEdit(), "sifre");
  EXPECT_EQ(dialog.Password(), "SİFRE");
}

TEST_F(TypedTextTest, SignInDialogTakesUpperCaseNamesAndHiddenPasswords) {
  LoginDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Kullanıcı Bilgileri");
  EXPECT_EQ(dialog.UserNameEdit()->maxLength(), 10);
  EXPECT_EQ(dialog.PasswordEdit()->maxLength(), 10);
  EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(dialog.OkButton()->isEnabled());  // the user name is required

  Type(dialog.UserNameEdit(), "ali");
  Type(dialog.PasswordEdit(), "şifre1");
  EXPECT_EQ(dialog.UserName(), "ALİ");
  EXPECT_EQ(dialog.Password(), "ŞİFRE1");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Type(dialog.UserNameEdit(), "abcdefghijkl");
  EXPECT_EQ(dialog.UserName().size(), 10);
}

TEST_F(TypedTextTest, EscapeCancelsTheSignIn) {
  LoginDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace devir::ui
