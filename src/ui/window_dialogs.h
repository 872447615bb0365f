// Everything the transfer window asks the user in a modal dialog, behind one interface, so that
// the window can be driven without a person (tests, the screenshot) and the company selection
// of the shell asks through the same object.
#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "shell/company_selection.h"

namespace devir::ui {

class WindowDialogs : public SelectionDialogs {
 public:
  // SelectionDialogs: AskCredentials(prompt), ShowMessageBox(caption, text) and
  // ShowErrorBox(caption, text, detail).
  virtual void ShowPlainMessage(std::string_view text) = 0;
  // The system's Yes/No box with a question icon; true for "Evet".
  virtual bool AskYesNo(std::string_view caption, std::string_view question) = 0;
  // File dialogs of the filter files, starting in `folder`; "" when cancelled.
  virtual std::string AskSaveFilterFile(const std::string& folder) = 0;
  virtual std::string AskOpenFilterFile(const std::string& folder) = 0;
  // The save dialog of a text file (a run's log) named `name` in `folder`; "" when cancelled.
  virtual std::string AskSaveTextFile(const std::string& folder, const std::string& name) {
    return {};
  }
};

// The real dialogs, over the window given as parent.
class QtWindowDialogs : public WindowDialogs {
 public:
  explicit QtWindowDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParentWidget(QWidget* parent) { parent_ = parent; }

  std::optional<Credentials> AskCredentials(const SignInPrompt& prompt) override;
  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowErrorBox(std::string_view caption, std::string_view text,
                    std::string_view detail) override;
  void ShowPlainMessage(std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view question) override;
  std::string AskSaveFilterFile(const std::string& folder) override;
  std::string AskOpenFilterFile(const std::string& folder) override;
  std::string AskSaveTextFile(const std::string& folder, const std::string& name) override;

 private:
  QPointer<QWidget> parent_;
};

// Dialogs that nobody answers: messages go to the standard error stream, questions are
// cancelled. For a window built without a user, such as the screenshot.
class UnattendedDialogs : public WindowDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override { return std::nullopt; }
  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void ShowPlainMessage(std::string_view text) override;
  bool AskYesNo(std::string_view, std::string_view) override { return false; }
  std::string AskSaveFilterFile(const std::string&) override { return {}; }
  std::string AskOpenFilterFile(const std::string&) override { return {}; }
};

inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The filter of the filter files' dialogs.
inline const QString kFilterFileFilter = QStringLiteral("Devir Filtre Dosyası (*.dfd)");

}  // namespace devir::ui
