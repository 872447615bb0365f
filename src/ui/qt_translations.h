// Qt's own texts (file dialogs, standard buttons, the details button of a message box) in
// Turkish like the rest of the program, whatever language the desktop speaks. The translations
// come from Qt's translation folder (Debian: qt6-translations-l10n).
#pragma once

#include <QString>

namespace devir::ui {

// Installs Qt's Turkish translations on the application and makes Turkish the default locale.
// Returns false, and leaves Qt's English, when the translation files are not installed.
bool InstallQtTranslations();

// Where the translations are looked for.
QString QtTranslationsFolder();

}  // namespace devir::ui
