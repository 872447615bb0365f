// The suite's message dialog: modal, the caption "Hata" for errors (with the error icon) or
// "Uyarı" for warnings (with an information icon), and one "&Tamam" button. A few messages are
// plain boxes without a caption.
#pragma once

#include <QString>

class QWidget;

namespace devir::ui {

inline const QString kHataCaption = QStringLiteral("Hata");
inline const QString kUyariCaption = QStringLiteral("Uyarı");

// Shows the dialog and returns when it is closed. `focusControl`, when given and able to take
// the focus, gets it afterwards. A `detail` (the database's own text of an error) is offered
// behind the box's details button.
void ShowMessageBox(QWidget* parent, const QString& caption, const QString& text,
                    QWidget* focusControl = nullptr, const QString& detail = {});

// The system's Yes/No box with a question icon, buttons "&Evet" and "&Hayır"; true for "Evet".
bool AskYesNo(QWidget* parent, const QString& caption, const QString& question);

// A plain message box under the application's title.
void ShowPlainMessage(QWidget* parent, const QString& text);

// `widget` at `width` x `height`, made smaller where the screen it shows on is smaller, so that
// its buttons stay on screen.
void ResizeWithinScreen(QWidget* widget, int width, int height);

// An amount as the windows show it: "1.234,50" (Turkish separators, at least two decimals).
QString TurkishAmount(const QString& plain);

// Texts keep the suite's line breaks (CR LF, LF CR); a label wants one LF per break.
QString DisplayLineBreaks(QString text);

}  // namespace devir::ui
