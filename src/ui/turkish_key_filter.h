// Every typed character of the program is upper-cased by Turkish rules before a control sees it
// ("i" becomes "İ", "ı" becomes "I"), the password field included. Installed once on the
// application; key events whose text changes are sent on with the upper-cased text. File dialogs
// are exempt: their paths name files on a case-sensitive file system.
#pragma once

#include <QObject>

namespace devir::ui {

// Whether `watched` is a file dialog or lies inside one.
bool InFileDialog(QObject* watched);

class TurkishUpperCaseFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Creates the filter as a child of the application and installs it there.
  static TurkishUpperCaseFilter* Install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace devir::ui
