// devir-gui: the transfer window. `devir-gui --screenshot FILE.png` builds the window without
// asking anything (offscreen unless QT_QPA_PLATFORM says otherwise) and writes a picture of it.
#include <QApplication>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "ui/qt_translations.h"
#include "ui/report_window.h"
#include "ui/transfer_window.h"
#include "ui/turkish_key_filter.h"
#include "ui/window_dialogs.h"
#include "ui/window_run.h"

namespace {

int WriteScreenshot(const QString& file) {
  devir::ui::UnattendedDialogs dialogs;
  devir::ui::TransferWindow window(dialogs);
  devir::ui::AddReportButtons(window);
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(file)) {
    std::fprintf(stderr, "devir-gui: cannot write %s\n", file.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QString screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: devir-gui [--screenshot FILE.png]\n");
        return 2;
      }
      screenshot = QString::fromLocal8Bit(argv[++i]);
    }
  }
  if (!screenshot.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velvik Tembra"));
  if (!devir::ui::InstallQtTranslations())
    std::fprintf(stderr,
                 "devir-gui: Qt's Turkish translations not found in %s (qt6-translations-l10n)\n",
                 devir::ui::QtTranslationsFolder().toLocal8Bit().constData());
  devir::ui::TurkishUpperCaseFilter::Install();
  if (!screenshot.isEmpty()) return WriteScreenshot(screenshot);

  // Outlives the window, which writes to it until it goes.
  QSettings settings(QStringLiteral("Velvik"), QStringLiteral("devir"));
  devir::ui::QtWindowDialogs dialogs;
  devir::ui::TransferWindow window(dialogs);
  window.UseSettings(&settings);
  dialogs.SetParentWidget(&window);
  devir::ui::AddReportButtons(window);
  devir::ui::WindowTransfer transfer(window, dialogs,
                                     QCoreApplication::applicationDirPath().toStdString());
  window.show();
  // The company list is read once the window is on screen, so that a failure shows over it.
  QTimer::singleShot(0, &window, [&window] {
    window.ConnectIntegrationDatabase(QCoreApplication::applicationFilePath().toStdString());
    window.OfferRememberedCompanies();
  });
  return app.exec();
}
