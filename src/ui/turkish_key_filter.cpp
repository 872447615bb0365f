#include "ui/turkish_key_filter.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>

#include "shell/turkish_upper.h"

namespace devir::ui {

TurkishUpperCaseFilter* TurkishUpperCaseFilter::Install() {
  auto* filter = new TurkishUpperCaseFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
  return filter;
}

bool InFileDialog(QObject* watched) {
  for (QObject* o = watched; o != nullptr; o = o->parent())
    if (qobject_cast<QFileDialog*>(o) != nullptr) return true;
  // The completion list of a path field is a popup of its own; the dialog stays the active
  // window while it shows.
  return qobject_cast<QFileDialog*>(QApplication::activeWindow()) != nullptr;
}

bool TurkishUpperCaseFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // A path is typed as the file system spells it: "/tmp/x/filtre" is not "/TMP/X/FİLTRE".
  if (InFileDialog(watched)) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->text().isEmpty()) return false;
  const QString upper = QString::fromStdString(TurkishUpper(key->text().toStdString()));
  if (upper == key->text()) return false;

  // The upper-cased event passes this filter unchanged on its way to `watched`.
  QKeyEvent rewritten(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                      key->nativeVirtualKey(), key->nativeModifiers(), upper, key->isAutoRepeat(),
                      static_cast<quint16>(key->count()), key->device());
  QCoreApplication::sendEvent(watched, &rewritten);
  // Sent to a widget, the rewritten event has already travelled up its parents as far as it
  // should; accepting the original keeps it from making the same journey again.
  key->setAccepted(watched->isWidgetType() || rewritten.isAccepted());
  return true;
}

}  // namespace devir::ui
