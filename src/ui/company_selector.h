// A company selector: a code typed (up to 80 characters) or picked from the company list, which
// drops down with the columns KOD and ADI and no header. Emits valueChanged once per change of
// the code, whether picked, typed and confirmed, or left by the focus.
#pragma once

#include <QComboBox>

#include "shell/integration_database.h"

class QStandardItemModel;

namespace devir::ui {

class CompanySelector : public QComboBox {
  Q_OBJECT
 public:
  explicit CompanySelector(QWidget* parent = nullptr);

  // The rows of the drop-down list.
  void SetCompanies(const CompanyList& companies);
  QString Value() const { return value_; }
  // Sets the code without running the change handler (the program mirrors the selection).
  void SetValue(const QString& code);
  // Puts `code` in the field as a suggestion while nothing is picked: confirming it (Enter, or
  // leaving the field) picks it as typing it would.
  void Offer(const QString& code);

 signals:
  void ValueChanged(const QString& code);

 private:
  void Commit(const QString& code);

  QStandardItemModel* model_;
  QString value_;
};

}  // namespace devir::ui
