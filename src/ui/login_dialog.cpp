#include "ui/login_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace devir::ui {

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(QStringLiteral("Kullanıcı Bilgileri"));
  setModal(true);

  userNameEdit_ = new QLineEdit(this);
  userNameEdit_->setObjectName(QStringLiteral("UserNameEdit"));
  userNameEdit_->setMaxLength(10);
  passwordEdit_ = new QLineEdit(this);
  passwordEdit_->setObjectName(QStringLiteral("PasswordEdit"));
  passwordEdit_->setMaxLength(10);
  passwordEdit_->setEchoMode(QLineEdit::Password);

  auto* userLabel = new QLabel(QStringLiteral("Kullanıcı Adı"), this);
  userLabel->setBuddy(userNameEdit_);
  auto* passwordLabel = new QLabel(QStringLiteral("Kullanıcı Şifresi"), this);
  passwordLabel->setBuddy(passwordEdit_);

  okButton_ = new QPushButton(QStringLiteral("&Tamam"), this);
  okButton_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("İ&ptal"), this);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
  // The user name is required.
  okButton_->setEnabled(false);
  connect(userNameEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { okButton_->setEnabled(!text.isEmpty()); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(userLabel);
  layout->addWidget(userNameEdit_);
  layout->addWidget(passwordLabel);
  layout->addWidget(passwordEdit_);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  setFixedWidth(260);
}

QString LoginDialog::UserName() const { return userNameEdit_->text(); }
QString LoginDialog::Password() const { return passwordEdit_->text(); }

}  // namespace devir::ui
