// Every typed character of the program is upper-cased by Turkish rules before a control sees it
// ("i" becomes "İ", "ı" becomes "I"), the password field included. Installed once on the
// application; key events whose text changes are sent on with the upper-cased text.
#pragma once

#include <QObject>

namespace devir::ui {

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
