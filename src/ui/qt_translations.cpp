/*
 * Makes Turkish the default locale and installs Qt's own "qtbase" Turkish translations from the
 * path Qt reports.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace devir::ui {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtTranslations() {
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  QLocale::setDefault(turkish);
  // The application owns the translator. It is deleted here only when loading fails, and nothing
  // is installed in that case.
  auto* translator = new QTranslator(QCoreApplication::instance());  // lives with the application
  if (!translator->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QtTranslationsFolder())) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace devir::ui
