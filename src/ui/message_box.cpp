/*
 * Provides the message dialogs and the display helpers used by the windows. Show builds every
 * information or error box: line breaks normalized, Tahoma font, and one Tamam button that Enter
 * and Escape both press. ShowMessageBox picks the icon from the caption. AskYesNo and
 * ShowPlainMessage are the question and caption-less forms.
 */
#include "ui/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace devir::ui {

QString DisplayLineBreaks(QString text) {
  // The order matters. CR LF goes first, then LF CR, then any lone CR. Replacing lone CRs first
  // would turn "a\r\nb" into two breaks instead of one.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void ResizeWithinScreen(QWidget* widget, int width, int height) {
  // With no screen at all, the requested size is used as it is.
  QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    // Room for the frame and the desktop's panels.
    const QRect room = screen->availableGeometry().adjusted(0, 0, -24, -48);
    width = std::min(width, room.width());
    height = std::min(height, room.height());
  }
  widget->resize(width, height);
}

// Amounts are handled as text, never rounded. For example, "-1234567.5" splits into "-", "1234567"
// and "5". Dots go in at 4 and then at 1, giving "1.234.567", and the fraction is padded to "50",
// giving "-1.234.567,50". A value without a dot gets ",00". Longer fractions are kept whole.
QString TurkishAmount(const QString& plain) {
  QString sign, whole = plain, fraction;
  if (whole.startsWith(QLatin1Char('-'))) {
    sign = QStringLiteral("-");
    whole.remove(0, 1);
  }
  if (const qsizetype dot = whole.indexOf(QLatin1Char('.')); dot >= 0) {
    fraction = whole.mid(dot + 1);
    whole.truncate(dot);
  }
  // The loop inserts from the right, so earlier positions stay valid, and it stops before position
  // 0, so "123" gets no leading dot.
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char('.'));
  while (fraction.size() < 2) fraction += QLatin1Char('0');
  return sign + whole + QLatin1Char(',') + fraction;
}

namespace {

void Show(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
          QWidget* focusControl, const QString& detail = {}) {
  QMessageBox box(icon, caption, DisplayLineBreaks(text), QMessageBox::NoButton, parent);
  if (!detail.isEmpty()) box.setDetailedText(DisplayLineBreaks(detail));
  // The font keeps the box's point size and changes only the family.
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(box.font().pointSize());
  box.setFont(font);
  QPushButton* ok = box.addButton(QStringLiteral("&Tamam"), QMessageBox::AcceptRole);
  box.setDefaultButton(ok);
  // Escape presses the same Tamam button, so it closes the box just like Enter.
  box.setEscapeButton(ok);
  box.exec();
  // A control that is disabled or hidden cannot take the focus, so it is skipped.
  if (focusControl != nullptr && focusControl->isEnabled() && focusControl->isVisible())
    focusControl->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    QWidget* focusControl, const QString& detail) {
  // An error looks like one: the caption "Hata" gets the error icon.
  const QMessageBox::Icon icon =
      caption == kHataCaption ? QMessageBox::Critical : QMessageBox::Information;
  Show(parent, caption, text, icon, focusControl, detail);
}

bool AskYesNo(QWidget* parent, const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Question, caption, DisplayLineBreaks(question),
                  QMessageBox::Yes | QMessageBox::No, parent);
  // The standard Yes/No buttons keep their roles, so exec() still returns QMessageBox::Yes for
  // "Evet".
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Evet"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&Hayır"));
  return box.exec() == QMessageBox::Yes;
}

void ShowPlainMessage(QWidget* parent, const QString& text) {
  Show(parent, QApplication::applicationName(), text, QMessageBox::NoIcon, nullptr);
}

}  // namespace devir::ui
