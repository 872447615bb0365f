// The help page of the transfer window ("Yardim/devir.html" beside the program) in a window of
// its own that stays open beside the transfer window, with a button that opens the same page in
// the desktop's browser. Used when the suite's own help file is not installed.
#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

namespace devir::ui {

class HelpWindow : public QDialog {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows `page` (an HTML file); its links to other files of its folder are followed in place.
  void ShowPage(const QString& page);
  QTextBrowser* Browser() const { return browser_; }

 private:
  QTextBrowser* browser_;
  QPushButton* inBrowser_;
  QString page_;
};

// Shows the help window of `parent` with `page`, creating it on first use; it is not modal.
HelpWindow* ShowHelpWindow(QWidget* parent, const QString& page);

}  // namespace devir::ui
