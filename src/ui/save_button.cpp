/*
 * Builds the "Kaydet" tool button shared by list windows, and the save-file dialog they use.
 * MakeSaveButton connects the button's own click and its menu's text entry to `save(true)`, and
 * the CSV entry to `save(false)`. AskListFile opens a save dialog limited to one extension and
 * returns the chosen path, or an empty string.
 */
#include "ui/save_button.h"

#include <QFileDialog>
#include <QMenu>
#include <QToolButton>

namespace devir::ui {

QToolButton* MakeSaveButton(QWidget* parent, const QString& textItem,
                            std::function<void(bool text)> save) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QStringLiteral("btnKaydet"));
  button->setText(QStringLiteral("&Kaydet"));
  // In MenuButtonPopup mode, the main part of the button emits clicked and its arrow opens the
  // menu.
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(button);
  QAction* asText = menu->addAction(textItem);
  QAction* asCsv = menu->addAction(QStringLiteral("CSV Dosyası Olarak Kaydet"));
  // The text entry is the menu's default action, matching what a plain click does.
  menu->setDefaultAction(asText);
  button->setMenu(menu);
  QObject::connect(button, &QToolButton::clicked, button, [save] { save(true); });
  QObject::connect(asText, &QAction::triggered, button, [save] { save(true); });
  QObject::connect(asCsv, &QAction::triggered, button, [save] { save(false); });
  return button;
}

QString AskListFile(QWidget* parent, const QString& folder, bool text, const QString& name) {
  // The dialog filters on a single extension, chosen by `text`.
  QFileDialog dialog(parent, QString(), folder,
                     text ? QStringLiteral("Txt (*.Txt)") : QStringLiteral("Csv (*.Csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The suffix is appended when the user types a name without one.
  dialog.setDefaultSuffix(text ? QStringLiteral("TXT") : QStringLiteral("CSV"));
  dialog.selectFile(name);
  // A rejected dialog, or one with no selected file, gives an empty QString.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

}  // namespace devir::ui
