// The sign-in dialog "Kullanıcı Bilgileri": a suite user name and password for the company just
// picked. Typed characters arrive upper-cased (TurkishUpperCaseFilter), so both reach the check
// in upper case.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace devir::ui {

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoginDialog(QWidget* parent = nullptr);

  QString UserName() const;
  QString Password() const;

  QLineEdit* UserNameEdit() const { return userNameEdit_; }  // UserNameEdit
  QLineEdit* PasswordEdit() const { return passwordEdit_; }  // PasswordEdit
  QPushButton* OkButton() const { return okButton_; }

 private:
  QLineEdit* userNameEdit_;
  QLineEdit* passwordEdit_;
  QPushButton* okButton_;
};

}  // namespace devir::ui
