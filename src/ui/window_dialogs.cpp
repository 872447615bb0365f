/*
 * Implements the two WindowDialogs: QtWindowDialogs opens modal Qt dialogs over its stored parent
 * widget, and UnattendedDialogs writes its messages to the standard error stream. Every message
 * method turns its UTF-8 views into QString through ToQString and passes them to the matching
 * helper of message_box.h. Each file picker builds a QFileDialog that starts in the given folder
 * and runs it modally. It returns the first selected path, or an empty string when the dialog is
 * cancelled or nothing is selected. Because parent_ is a QPointer, a parent widget that has been
 * destroyed reads as null instead of dangling.
 */
#include "ui/window_dialogs.h"

#include <QFileDialog>
#include <cstdio>

#include "ui/login_dialog.h"
#include "ui/message_box.h"

namespace devir::ui {

// A cancelled login gives std::nullopt; otherwise the user name and password are converted from
// QString to UTF-8 std::string.
std::optional<Credentials> QtWindowDialogs::AskCredentials(const SignInPrompt& prompt) {
  LoginDialog dialog(prompt, parent_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return Credentials{dialog.UserName().toStdString(), dialog.Password().toStdString()};
}

void QtWindowDialogs::ShowMessageBox(std::string_view caption, std::string_view text) {
  ui::ShowMessageBox(parent_, ToQString(caption), ToQString(text));
}

void QtWindowDialogs::ShowErrorBox(std::string_view caption, std::string_view text,
                                   std::string_view detail) {
  ui::ShowMessageBox(parent_, ToQString(caption), ToQString(text), nullptr, ToQString(detail));
}

void QtWindowDialogs::ShowPlainMessage(std::string_view text) {
  ui::ShowPlainMessage(parent_, ToQString(text));
}

bool QtWindowDialogs::AskYesNo(std::string_view caption, std::string_view question) {
  return ui::AskYesNo(parent_, ToQString(caption), ToQString(question));
}

// The default suffix is added only when the chosen name has none, so a typed name "yil2025" comes
// back as a path ending in "yil2025.dfd".
std::string QtWindowDialogs::AskSaveFilterFile(const std::string& folder) {
  QFileDialog dialog(parent_, QStringLiteral("Devir Filtrelerini Sakla"),
                     QString::fromStdString(folder), kFilterFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("dfd"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

std::string QtWindowDialogs::AskOpenFilterFile(const std::string& folder) {
  // The empty caption leaves the title to QFileDialog, and ExistingFile lets only a file that
  // already exists be accepted.
  QFileDialog dialog(parent_, QString(), QString::fromStdString(folder), kFilterFileFilter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

// `name` fills the file-name field in advance; the user may still change it, and the txt suffix is
// added when the final name has none.
std::string QtWindowDialogs::AskSaveTextFile(const std::string& folder, const std::string& name) {
  QFileDialog dialog(parent_, QString(), QString::fromStdString(folder),
                     QStringLiteral("Metin dosyası (*.txt)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  dialog.selectFile(QString::fromStdString(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

// AskSaveTextFile is not overridden here, so the base version answers it with an empty string, the
// same as a cancel.
void UnattendedDialogs::ShowMessageBox(std::string_view caption, std::string_view text) {
  // The caption is a string_view that need not end in a null character, so it is printed with its
  // size as the precision. The text is sent through DisplayLineBreaks as a QString and then
  // converted back to UTF-8.
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(caption.size()), caption.data(),
               DisplayLineBreaks(ToQString(text)).toStdString().c_str());
}

void UnattendedDialogs::ShowPlainMessage(std::string_view text) {
  std::fprintf(stderr, "%s\n", DisplayLineBreaks(ToQString(text)).toStdString().c_str());
}

}  // namespace devir::ui
