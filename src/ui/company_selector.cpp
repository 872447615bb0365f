/*
 * Implements the company field as an editable combo box over a two-column model (code, name) that
 * drops down in a header-less tree view. value_ holds the last committed code. Commit, reached
 * from a picked row or a finished edit, emits ValueChanged only when the code differs from value_.
 * SetCompanies, SetValue and Offer block the combo's own signals while they change the field.
 */
#include "ui/company_selector.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

#include "ui/window_dialogs.h"

namespace devir::ui {

CompanySelector::CompanySelector(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  lineEdit()->setMaxLength(80);
  model_ = new QStandardItemModel(0, 2, this);
  setModel(model_);
  setModelColumn(0);

  auto* list = new QTreeView(this);
  list->setHeaderHidden(true);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  setView(list);
  list->setColumnWidth(0, 150);
  view()->setMinimumWidth(420);

  // itemText reads model column 0, so picking a row commits its code.
  connect(this, &QComboBox::activated, this, [this](int row) { Commit(itemText(row)); });
  connect(lineEdit(), &QLineEdit::editingFinished, this,
          [this] { Commit(lineEdit()->text().trimmed()); });
}

void CompanySelector::SetCompanies(const CompanyList& companies) {
  const QSignalBlocker quiet(this);
  model_->removeRows(0, model_->rowCount());
  for (const Company& company : companies.Rows()) {
    model_->appendRow(
        {new QStandardItem(ToQString(company.kod)), new QStandardItem(ToQString(company.adi))});
  }
  // Removing the rows clears the field, so it is refilled with the committed code and no row is
  // chosen.
  setCurrentIndex(-1);
  setEditText(value_);
}

void CompanySelector::SetValue(const QString& code) {
  // Nothing picked before or now: a suggestion in the field stays.
  if (code.isEmpty() && value_.isEmpty()) return;
  const QSignalBlocker quiet(this);
  value_ = code;
  // A code not in the list gives -1: no row is chosen, but the code is still shown.
  const int row = findText(code, Qt::MatchExactly);
  setCurrentIndex(row);
  setEditText(code);
}

void CompanySelector::Offer(const QString& code) {
  if (!value_.isEmpty() || code.isEmpty()) return;
  const QSignalBlocker quiet(this);
  setCurrentIndex(findText(code, Qt::MatchExactly));
  setEditText(code);
}

void CompanySelector::Commit(const QString& code) {
  // The same code coming twice, for example a pick followed by leaving the field, emits only once.
  if (code == value_) return;
  value_ = code;
  emit ValueChanged(code);
}

}  // namespace devir::ui
