#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace devir::ui {

QString DisplayLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

namespace {

void Show(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
          QWidget* focusControl, const QString& detail = {}) {
  QMessageBox box(icon, caption, DisplayLineBreaks(text), QMessageBox::NoButton, parent);
  if (!detail.isEmpty()) box.setDetailedText(DisplayLineBreaks(detail));
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(box.font().pointSize());
  box.setFont(font);
  QPushButton* ok = box.addButton(QStringLiteral("&Tamam"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  if (focusControl != nullptr && focusControl->isEnabled() && focusControl->isVisible())
    focusControl->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    QWidget* focusControl, const QString& detail) {
  Show(parent, caption, text, QMessageBox::Information, focusControl, detail);
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Question, caption, DisplayLineBreaks(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Evet"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&Hayır"));
  return box.exec() == QMessageBox::Yes;
}

void ShowPlainMessage(QWidget* parent, const QString& text) {
  Show(parent, QApplication::applicationName(), text, QMessageBox::NoIcon, nullptr);
}

}  // namespace devir::ui
