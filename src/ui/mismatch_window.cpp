/*
 * Shows balance mismatches: a read-only table model maps the grid columns onto MismatchFields()
 * through kGridColumns, and a modal dialog shows it under a fixed explanation. The save button
 * asks for a text or CSV file and writes the list with SaveMismatchText or SaveMismatchCsv. When a
 * folder pointer is given, the chosen folder is written back so the next dialog starts there.
 */
#include "ui/mismatch_window.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "ui/message_box.h"
#include "ui/save_button.h"
#include "ui/window_dialogs.h"

namespace devir::ui {

namespace {

// Grid columns as indexes of MismatchFields().
constexpr std::array<int, kMismatchFieldCount> kGridColumns{0, 1, 6, 2, 3, 4, 5};

const QString kExplanation = QStringLiteral(
    "Aşağıda listelenen Cari/Kasa/Banka kartlarına ait İşlem Dövizi, Yerel Para Birimi, "
    "Raporlama Para Birimi cinsinden bakiyeleri aynı tipte olmadığından (hepsi borç, hepsi "
    "alacak olmadığından) bakiyelerinin aktarımının yapılabilmesi için kartların ilgili döviz "
    "cinsinden son hareketlerindeki kur değerleri alınmıştır. Bakiyelerdeki istediğiniz "
    "değişiklikleri devir fişlerinden düzenleyebilirsiniz. ");

}  // namespace

MismatchTableModel::MismatchTableModel(const MismatchList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int MismatchTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent has no child rows.
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int MismatchTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kMismatchFieldCount;
}

QVariant MismatchTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  // Grid columns map to field indexes through kGridColumns; for example, grid column 2 shows field
  // 6. columnCount keeps the column within the array.
  const int field = kGridColumns[static_cast<size_t>(index.column())];
  if (role == Qt::DisplayRole)
    return ToQString(MismatchFieldText(list_.Rows()[static_cast<size_t>(index.row())], field));
  // Amount fields are right-aligned; the other fields use the view's default alignment.
  if (role == Qt::TextAlignmentRole && MismatchFields()[static_cast<size_t>(field)].amount)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant MismatchTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // The row indicator numbers rows from 1.
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= kMismatchFieldCount) return {};
  const int field = kGridColumns[static_cast<size_t>(section)];
  // The "idb" field gets this fixed, space-padded header instead of its label.
  if (MismatchFields()[static_cast<size_t>(field)].name == "idb")
    return QStringLiteral(" İ.D.Bakiye ");
  return ToQString(MismatchFields()[static_cast<size_t>(field)].label);
}

Qt::ItemFlags MismatchTableModel::flags(const QModelIndex& index) const {
  // Rows can be selected but not edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

MismatchWindow::MismatchWindow(const MismatchList& list, QWidget* parent, QString* folder)
    : QDialog(parent), list_(list), folder_(folder) {
  setObjectName(QStringLiteral("frmUyumsuz"));
  setWindowTitle(QStringLiteral("Uyarı"));
  setModal(true);
  // Starts at 811 x 475, shrunk to fit a smaller screen.
  ResizeWithinScreen(this, 811, 475);

  auto* explanation = new QLabel(kExplanation, this);
  explanation->setObjectName(QStringLiteral("lblAciklama"));
  explanation->setWordWrap(true);
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(12);
  font.setBold(true);
  explanation->setFont(font);
  explanation->setStyleSheet(QStringLiteral("color: blue;"));

  model_ = new MismatchTableModel(list_, this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdUyumsuz"));
  grid_->setModel(model_);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->verticalHeader()->setVisible(true);  // the row indicator
  grid_->setStyleSheet(QStringLiteral("QTableView { gridline-color: #000080; }"));
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setColumnWidth(1, 220);

  // MakeSaveButton's callback passes true for text and false for CSV.
  save_ = MakeSaveButton(this, QStringLiteral("Text Dosya Olarak Kaydet"),
                         [this](bool text) { AskAndSave(text ? Format::kText : Format::kCsv); });
  auto* close = new QPushButton(QStringLiteral("Kapat"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  save_->setEnabled(!list_.empty());
}

void MismatchWindow::showEvent(QShowEvent* event) {
  // The save button is enabled again on each show, and only for a non-empty list.
  save_->setEnabled(!list_.empty());
  if (QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void MismatchWindow::AskAndSave(Format format) {
  const bool text = format == Format::kText;
  // The file dialog starts in the remembered folder, or in the program's folder when there is
  // none, and suggests the name "Devir_Bakiye".
  const QString file =
      AskListFile(this, folder_ != nullptr ? *folder_ : QCoreApplication::applicationDirPath(),
                  text, QStringLiteral("Devir_Bakiye"));
  if (file.isEmpty()) return;
  // The folder is remembered only after a file is chosen; cancelling leaves it unchanged.
  if (folder_ != nullptr) *folder_ = QFileInfo(file).absolutePath();
  text ? SaveText(file) : SaveCsv(file);
}

void MismatchWindow::SaveText(const QString& file) {
  try {
    // A failed write shows the exception text in a "Hata" box, and the window stays open.
    SaveMismatchText(list_, file.toStdString());
  } catch (const std::exception& e) {
    ShowMessageBox(this, kHataCaption, QString::fromUtf8(e.what()));
  }
}

void MismatchWindow::SaveCsv(const QString& file) {
  try {
    SaveMismatchCsv(list_, file.toStdString());
  } catch (const std::exception& e) {
    ShowMessageBox(this, kHataCaption, QString::fromUtf8(e.what()));
  }
}

void ShowMismatchWindow(QWidget* parent, const MismatchList& list, QString* folder) {
  // The window lives on the stack, and exec() returns only when it is closed.
  MismatchWindow window(list, parent, folder);
  window.exec();
}

}  // namespace devir::ui
