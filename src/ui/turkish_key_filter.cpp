#include "ui/turkish_key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "shell/turkish_upper.h"

namespace devir::ui {

TurkishUpperCaseFilter* TurkishUpperCaseFilter::Install() {
  auto* filter = new TurkishUpperCaseFilter(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
  return filter;
}

bool TurkishUpperCaseFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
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
