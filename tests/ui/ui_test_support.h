// What the window tests share: one QApplication on the offscreen platform and dialogs that
// answer from a script and remember what they were asked to show.
#pragma once

#include <QApplication>
#include <QTest>
#include <deque>
#include <string>
#include <vector>

#include "ui/window_dialogs.h"

namespace devir::ui::test {

// The application of the test program, created on first use.
inline QApplication& TestApplication() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);  // lives as long as the test program
  }();
  return *app;
}

// Types each character as its own key press carrying that text, as a keyboard sends it
// (QTest::keyClicks knows ASCII keys only).
inline void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

struct Message {
  std::string caption;  // "" for a plain message
  std::string text;
  std::string detail = {};  // of an error box: the database's own text
  bool operator==(const Message&) const = default;
};

class RecordingDialogs : public WindowDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt& prompt) override {
    ++credentialRequests;
    prompts.push_back(prompt);
    if (credentials.empty()) return std::nullopt;
    auto answer = credentials.front();
    credentials.pop_front();
    return answer;
  }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    messages.push_back({std::string(caption), std::string(text)});
  }
  void ShowErrorBox(std::string_view caption, std::string_view text,
                    std::string_view detail) override {
    messages.push_back({std::string(caption), std::string(text), std::string(detail)});
  }
  void ShowPlainMessage(std::string_view text) override {
    messages.push_back({"", std::string(text)});
  }
  bool AskYesNo(std::string_view caption, std::string_view question) override {
    messages.push_back({std::string(caption), std::string(question)});
    if (yesNo.empty()) return false;
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
  }
  std::string AskSaveFilterFile(const std::string& folder) override {
    folders.push_back(folder);
    return fileName;
  }
  std::string AskOpenFilterFile(const std::string& folder) override {
    folders.push_back(folder);
    return fileName;
  }
  std::string AskSaveTextFile(const std::string& folder, const std::string& name) override {
    folders.push_back(folder);
    suggestedNames.push_back(name);
    return fileName;
  }
  std::vector<std::string> suggestedNames;  // names the text file dialogs offered

  std::deque<std::optional<Credentials>> credentials;  // answers of the sign-in dialog
  std::string fileName;                                // answer of the file dialogs
  std::deque<bool> yesNo;                              // answers of Yes/No boxes; then "Hayır"
  std::vector<std::string> folders;                    // where the file dialogs opened
  std::vector<Message> messages;
  int credentialRequests = 0;
  std::vector<SignInPrompt> prompts;  // what each sign-in dialog said and offered
};

}  // namespace devir::ui::test
