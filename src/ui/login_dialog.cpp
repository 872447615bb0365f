/*
 * Builds the modal sign-in dialog: a company line, user name and password fields of at most 10
 * characters, and Tamam/İptal. Tamam is enabled only while a user name is present. Callers read
 * UserName() and Password() after exec().
 */
#include "ui/login_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/window_dialogs.h"

namespace devir::ui {

LoginDialog::LoginDialog(const SignInPrompt& prompt, QWidget* parent) : QDialog(parent) {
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

  // Which company the name and password are for: two sign-ins follow each other.
  const QString code = ToQString(prompt.code), name = ToQString(prompt.companyName);
  companyLabel_ = new QLabel(this);
  companyLabel_->setObjectName(QStringLiteral("lblCompany"));
  companyLabel_->setWordWrap(true);
  // The label stays empty when both side and code are empty. Otherwise it reads "side:
  // <b>code</b>", with the name on a second line. Every piece is HTML-escaped because the label
  // shows rich text; for example, a code "A&B" shows literally.
  companyLabel_->setText(
      prompt.side.empty() && code.isEmpty()
          ? QString()
          : QStringLiteral("%1: <b>%2</b>%3")
                .arg(ToQString(prompt.side).toHtmlEscaped(), code.toHtmlEscaped(),
                     name.isEmpty() ? QString() : QStringLiteral("<br>") + name.toHtmlEscaped()));
  // An empty label is hidden, so it leaves no blank row above the fields.
  companyLabel_->setVisible(!companyLabel_->text().isEmpty());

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
  // The connection is made before the offered name is set, so an offered name already enables
  // Tamam.
  connect(userNameEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { okButton_->setEnabled(!text.isEmpty()); });
  // A name offered leaves only the password to type.
  userNameEdit_->setText(ToQString(prompt.userName));
  if (!userNameEdit_->text().isEmpty()) passwordEdit_->setFocus();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(companyLabel_);
  layout->addWidget(userLabel);
  layout->addWidget(userNameEdit_);
  layout->addWidget(passwordLabel);
  layout->addWidget(passwordEdit_);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // The width is fixed; a long company name wraps instead of widening the dialog.
  setFixedWidth(260);
}

QString LoginDialog::UserName() const { return userNameEdit_->text(); }
QString LoginDialog::Password() const { return passwordEdit_->text(); }

}  // namespace devir::ui
