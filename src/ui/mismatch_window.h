// frmUyumsuz: after a run, the cards whose balances disagree in sign between the three currencies,
// in a read-only grid, with "&Kaydet" to save them as fixed-width text or CSV and "Kapat".
#pragma once

#include <QAbstractTableModel>
#include <QDialog>

#include "engine/mismatch_list.h"

class QTableView;
class QToolButton;

namespace devir::ui {

// The list as the grid shows it: columns kod, ad, Doviz, idb, ybakiye, rpbakiye, tipi.
class MismatchTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MismatchTableModel(const MismatchList& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const MismatchList& list_;
};

class MismatchWindow : public QDialog {
  Q_OBJECT
 public:
  // `list` must outlive the window. The save dialog opens in `*folder` and remembers the folder
  // chosen there; without one it opens in the program's folder.
  explicit MismatchWindow(const MismatchList& list, QWidget* parent = nullptr,
                          QString* folder = nullptr);

  QToolButton* SaveButton() const { return save_; }
  QTableView* Grid() const { return grid_; }

  // Writes the list; errors are shown to the user.
  void SaveText(const QString& file);
  void SaveCsv(const QString& file);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum class Format { kText, kCsv };
  void AskAndSave(Format format);

  const MismatchList& list_;
  QString* folder_;
  MismatchTableModel* model_;
  QTableView* grid_;
  QToolButton* save_;
};

// Shows the window modally over `parent`; `folder` as for the window.
void ShowMismatchWindow(QWidget* parent, const MismatchList& list, QString* folder = nullptr);

}  // namespace devir::ui
