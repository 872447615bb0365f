// What the window tests share: one QApplication on the offscreen platform and dialogs that
// answer from a script and remember what they were asked to show.
#pragma once

#include <QApplication>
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

struct Message {
  std::string caption;  // "" for a plain message
  std::string text;
  bool operator==(const Message&) const = default;
};

class RecordingDialogs : public WindowDialogs {
 public:
  std::optional<Credentials> AskCredentials() override {
    ++credentialRequests;
    if (credentials.empty()) return std::nullopt;
    auto answer = credentials.front();
    credentials.pop_front();
    return answer;
  }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    messages.push_back({std::string(caption), std::string(text)});
  }
  void ShowPlainMessage(std::string_view text) override {
    messages.push_back({"", std::string(text)});
  }
  std::string AskSaveFilterFile(const std::string&) override { return fileName; }
  std::string AskOpenFilterFile(const std::string&) override { return fileName; }

  std::deque<std::optional<Credentials>> credentials;  // answers of the sign-in dialog
  std::string fileName;                                // answer of the file dialogs
  std::vector<Message> messages;
  int credentialRequests = 0;
};

}  // namespace devir::ui::test
