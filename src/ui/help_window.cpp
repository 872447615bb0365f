/*
 * Shows an HTML help page in a non-modal dialog built around a QTextBrowser. ShowPage stores the
 * page's absolute path, which both the browser and the "Tarayıcıda Aç" button use. ShowHelpWindow
 * reuses the first HelpWindow found among the parent's children, so repeated calls swap the page
 * in one window.
 */
#include "ui/help_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace devir::ui {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Yardım - Firma Devir İşlemi"));
  setModal(false);
  setWindowFlag(Qt::WindowMaximizeButtonHint);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);  // web addresses open in the desktop's browser
  inBrowser_ = new QPushButton(QStringLiteral("Tarayıcıda Aç"), this);
  auto* close = new QPushButton(QStringLiteral("Kapat"), this);
  connect(inBrowser_, &QPushButton::clicked, this,
          [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(page_)); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(inBrowser_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_, 1);
  layout->addLayout(buttons);
  resize(780, 640);
}

void HelpWindow::ShowPage(const QString& page) {
  // The path is made absolute once, so the button opens the same file the browser shows even if
  // the working folder changes later.
  page_ = QFileInfo(page).absoluteFilePath();
  browser_->setSource(QUrl::fromLocalFile(page_));
}

HelpWindow* ShowHelpWindow(QWidget* parent, const QString& page) {
  // findChild also searches deeper descendants. A reused window keeps its size and place.
  auto* window = parent != nullptr ? parent->findChild<HelpWindow*>() : nullptr;
  if (window == nullptr) {
    window = new HelpWindow(parent);  // owned by `parent`
    // Nothing owns a window without a parent, so closing it deletes it, and each such call builds
    // a new one.
    if (parent == nullptr) window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->ShowPage(page);
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace devir::ui
