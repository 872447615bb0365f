// The "Kaydet" button the list windows share (the run's report, the mismatched balances): a click
// saves the list as text, its menu offers text or CSV; and the file dialog it opens.
#pragma once

#include <QString>
#include <functional>

class QToolButton;
class QWidget;

namespace devir::ui {

// `textItem` is the menu's text-file entry; `save(true)` saves as text, `save(false)` as CSV.
QToolButton* MakeSaveButton(QWidget* parent, const QString& textItem,
                            std::function<void(bool text)> save);

// Where to save a list as text (*.Txt) or CSV (*.Csv), starting in `folder` with `name`; empty
// when the user gave up. The dialog asks before replacing a file (QFileDialog's default).
QString AskListFile(QWidget* parent, const QString& folder, bool text, const QString& name);

}  // namespace devir::ui
