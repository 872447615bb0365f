// The sign-in dialog "Kullanıcı Bilgileri": a suite user name and password for the company just
// picked, which it names, with a user name offered. Typed characters arrive upper-cased
// (TurkishUpperCaseFilter); the sign-in matches them in Turkish and in plain capitals.
#pragma once

#include <QDialog>

#include "shell/company_selection.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace devir::ui {

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoginDialog(const SignInPrompt& prompt = {}, QWidget* parent = nullptr);

  QString UserName() const;
  QString Password() const;

  QLineEdit* UserNameEdit() const { return userNameEdit_; }  // UserNameEdit
  QLineEdit* PasswordEdit() const { return passwordEdit_; }  // PasswordEdit
  QPushButton* OkButton() const { return okButton_; }
  QLabel* CompanyLabel() const { return companyLabel_; }

 private:
  QLabel* companyLabel_;
  QLineEdit* userNameEdit_;
  QLineEdit* passwordEdit_;
  QPushButton* okButton_;
};

}  // namespace devir::ui
