/*
 * Turns a tie-out report or a pre-flight check report into a ReportContent, and shows that content
 * in a modal ReportWindow. The ReportContent holds a title, a summary, grid headers and rows, the
 * text and CSV to save, and a suggested file name. AddReportButtons puts two buttons beside the
 * TransferWindow's start button. Each click runs RunWindowCheck or RunWindowTieOut synchronously
 * on the window's selection, builds the content, names it after the window's choices through
 * AboutChoices, and opens the dialog. Saving asks for a file through AskListFile, remembers the
 * chosen folder on the owning window under the kind "report", and writes the prepared text or CSV
 * as it stands.
 */
#include "ui/report_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "shell/company_selection.h"
#include "ui/message_box.h"
#include "ui/save_button.h"
#include "ui/transfer_window.h"
#include "ui/window_dialogs.h"

namespace devir::ui {
namespace {

// Uses two decimal places when the value needs no more than two, and four otherwise. For example,
// 12.5 rescaled to scale 4 holds 125000 units, which divides by 100, so it is shown as 1250 units
// at scale 2. A value of 12.3456 keeps its four places. The string then goes through TurkishAmount
// for display.
QString Amount(const db::Decimal& d) {
  const db::Decimal four = d.Rescaled(4);
  if (four.units % 100 == 0)
    return TurkishAmount(ToQString(db::Decimal{four.units / 100, 2}.ToString()));
  return TurkishAmount(ToQString(four.ToString()));
}

// The horizontal layout that holds `widget`, searched from `layout` down.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget) {
  // Recursion stops at an item that holds no layout (a widget or a spacer), because its layout()
  // is null.
  if (!layout) return nullptr;
  // Only a box layout can insert a widget at a given index. indexOf sees direct items only, which
  // is why nested layouts are searched below.
  if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0) return box;
  // Depth-first search over the layout's items; the first layout that holds the widget is
  // returned.
  for (int i = 0; i < layout->count(); ++i)
    if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget)) return found;
  return nullptr;
}

}  // namespace

// Every row has ten cells, one per header. Rows come in a fixed order: unfinished-run lines,
// differences, exclusions, monthly-total differences, then ledgers whose monthly comparison was
// skipped.
ReportContent TieOutContent(const TieOutReport& r) {
  ReportContent c;
  c.title = QStringLiteral("Devir Mutabakatı");
  c.fileName = QStringLiteral("Devir_Mutabakat");
  // Clean() picks between the no-difference message and the counts message. Both messages still
  // report how many items were excluded.
  c.summary = r.Clean() ? QStringLiteral(
                              "Fark yok: yeni dönemin açılışı eski dönemin kapanışıyla "
                              "aynı. %1 kalem kapsam dışı.")
                              .arg(r.exclusions.size())
                        : QStringLiteral(
                              "%1 fark bulundu, %2 aylık toplam farkı, %3 kalem kapsam "
                              "dışı.")
                              .arg(r.differences.size())
                              .arg(r.totalsDifferences.size())
                              .arg(r.exclusions.size());
  // A run that did not finish comes first: its figures say nothing until it is run again.
  QString leftovers;
  // Each leftover line ends in a newline, so the regular summary starts on a line of its own. With
  // no leftovers, the prefix is empty.
  for (const std::string& line : r.leftovers) leftovers += ToQString(line) + QStringLiteral("\n");
  c.summary = leftovers + c.summary;
  c.headers = {"Tür",  "Defter", "Kod",   "Adı",  "Ayrıntı",
               "Ölçü", "Kaynak", "Hedef", "Fark", "Açıklama"};
  // A leftover line becomes a row with its text in the last column (Açıklama) and all other cells
  // empty.
  for (const std::string& line : r.leftovers)
    c.rows.push_back({"Yarıda kalmış devir", QString(), QString(), QString(), QString(), QString(),
                      QString(), QString(), QString(), ToQString(line)});
  // A difference row shows the source amount, the target amount and Difference() in the Kaynak,
  // Hedef and Fark columns.
  for (const TieOutDifference& d : r.differences)
    c.rows.push_back({"Fark", ToQString(LedgerLabel(d.ledger)), ToQString(d.code),
                      ToQString(d.name), ToQString(d.detail), ToQString(d.measure),
                      Amount(d.source), Amount(d.target), Amount(d.Difference()), QString()});
  // An exclusion with an empty code gets no amount in the Kaynak column. Its reason goes to the
  // last column.
  for (const TieOutExclusion& e : r.exclusions)
    c.rows.push_back({"Kapsam dışı", ToQString(LedgerLabel(e.ledger)), ToQString(e.code),
                      ToQString(e.name), ToQString(e.detail), ToQString(e.measure),
                      e.code.empty() ? QString() : Amount(e.amount), QString(), QString(),
                      ToQString(e.reason)});
  // The target's monthly totals: its lines' sum as "Kaynak", its totals as "Hedef".
  for (const TieOutDifference& d : r.totalsDifferences)
    c.rows.push_back({"Aylık fark", ToQString(LedgerLabel(d.ledger)), ToQString(d.code),
                      ToQString(d.name), ToQString(d.detail), ToQString(d.measure),
                      Amount(d.source), Amount(d.target), Amount(d.Difference()),
                      QStringLiteral("Aylık toplam hareketlerle uyuşmuyor")});
  // Only ledgers marked skipped add a row here, carrying `why` as the explanation. Compared
  // ledgers add nothing in this loop.
  for (const TieOutLedgerSummary& l : r.totals)
    if (l.skipped)
      c.rows.push_back({"Aylık karşılaştırılmadı", ToQString(LedgerLabel(l.ledger)), QString(),
                        QString(), QString(), QString(), QString(), QString(), QString(),
                        ToQString(l.why)});
  // The saved text and CSV are built from the report by TieOutText and TieOutCsv, not from the
  // grid rows above.
  c.text = TieOutText(r);
  c.csv = TieOutCsv(r);
  return c;
}

// The summary holds the finding count, the estimated time in minutes and seconds, the per-family
// row counts on one line, and then each rebuild line. For example, 125 estimated seconds gives "2
// dk 5 sn".
ReportContent CheckContent(const CheckReport& r) {
  ReportContent c;
  c.title = QStringLiteral("Devir Ön Kontrolü");
  c.fileName = QStringLiteral("Devir_On_Kontrol");
  QString counts;
  for (const CheckCount& n : r.counts)
    counts += QStringLiteral("%1: %2  ").arg(ToQString(n.family)).arg(n.rows);
  QString rebuild;
  // Each rebuild line is preceded by a newline, so the first one starts below the counts line.
  for (const std::string& line : r.rebuild) rebuild += QStringLiteral("\n") + ToQString(line);
  // trimmed() drops the two spaces left after the last count. The two-argument arg fills %4 and %5
  // in one pass.
  c.summary = QStringLiteral("%1 bulgu. Tahmini süre: %2 dk %3 sn.\n%4%5")
                  .arg(r.findings.size())
                  .arg(r.estimatedSeconds / 60)
                  .arg(r.estimatedSeconds % 60)
                  .arg(counts.trimmed(), rebuild);
  // Six headers, matching the six cells each finding contributes below.
  c.headers = {"Önem", "Bulgu", "Kod", "Adı", "Ayrıntı", "Açıklama"};
  for (const CheckFinding& f : r.findings)
    c.rows.push_back({ToQString(CheckSeverityLabel(f.severity)), ToQString(f.kind),
                      ToQString(f.code), ToQString(f.name), ToQString(f.detail),
                      ToQString(f.text)});
  // As with the tie-out, the saved forms come from the report itself through CheckText and
  // CheckCsv.
  c.text = CheckText(r);
  c.csv = CheckCsv(r);
  return c;
}

// Takes the content by value and returns the changed copy. The subject is added after a colon in
// the title, placed on its own first line in the summary and in the text, and appended to the file
// name after an underscore. For example, "Devir_On_Kontrol" becomes "Devir_On_Kontrol_" followed
// by RunSubjectFileName().
ReportContent AboutChoices(ReportContent content, const TransferWindow& window) {
  const QString subject = window.RunSubjectText();
  content.title += QStringLiteral(": ") + subject;
  content.summary = subject + QLatin1Char('\n') + content.summary;
  content.fileName += QLatin1Char('_') + window.RunSubjectFileName();
  // The text is a std::string, so the subject is converted with toStdString, which encodes it as
  // UTF-8.
  content.text = "Firmalar ve devir tarihi: " + subject.toStdString() + "\n" + content.text;
  return content;
}

// owner_ is the parent only when that parent is a TransferWindow. Otherwise it is null, and saving
// then starts in the program's folder and remembers nothing.
ReportWindow::ReportWindow(ReportContent content, QWidget* parent)
    : QDialog(parent), content_(std::move(content)), owner_(qobject_cast<TransferWindow*>(parent)) {
  setObjectName(QStringLiteral("frmRapor"));
  setWindowTitle(content_.title);
  setModal(true);
  ResizeWithinScreen(this, 1100, 520);

  summary_ = new QLabel(content_.summary, this);
  summary_->setObjectName(QStringLiteral("lblOzet"));
  summary_->setWordWrap(true);
  QFont font = summary_->font();
  font.setBold(true);
  summary_->setFont(font);
  summary_->setStyleSheet(QStringLiteral("color: blue;"));

  // The grid size comes from the row count and the header count. A row shorter than the headers
  // leaves its trailing cells without an item.
  grid_ = new QTableWidget(static_cast<int>(content_.rows.size()),
                           static_cast<int>(content_.headers.size()), this);
  grid_->setObjectName(QStringLiteral("grdRapor"));
  grid_->setHorizontalHeaderLabels(content_.headers);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->horizontalHeader()->setStretchLastSection(true);
  // Each cell's tooltip repeats its text, because column widths are capped further down.
  for (int r = 0; r < static_cast<int>(content_.rows.size()); ++r)
    for (int c = 0; c < content_.rows[static_cast<size_t>(r)].size(); ++c) {
      auto* item = new QTableWidgetItem(content_.rows[static_cast<size_t>(r)][c]);
      item->setToolTip(item->text());
      grid_->setItem(r, c, item);
    }
  // Columns are first sized to their contents, then every column except the last is capped at 240
  // pixels. The last column stretches to fill the remaining width.
  grid_->resizeColumnsToContents();
  // Long names do not push the reason out of sight; each cell's tooltip holds its whole text.
  for (int c = 0; c + 1 < grid_->columnCount(); ++c)
    grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), 240));

  // A click on the button or on its text entry calls AskAndSave(true); the CSV entry calls
  // AskAndSave(false).
  save_ = MakeSaveButton(this, QStringLiteral("Metin Dosyası Olarak Kaydet"),
                         [this](bool text) { AskAndSave(text); });
  auto* close = new QPushButton(QStringLiteral("Kapat"), this);
  // Kapat accepts the dialog; nothing else depends on the result.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  // A stretch of 1 gives the grid all the extra height, while the summary and the buttons keep
  // their natural size.
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
}

// The dialog starts in the owner's "report" folder, or in the program's folder without an owner. A
// cancelled dialog returns an empty name and nothing happens.
void ReportWindow::AskAndSave(bool text) {
  const QString file = AskListFile(
      this,
      owner_ ? owner_->FolderFor(QStringLiteral("report")) : QCoreApplication::applicationDirPath(),
      text, content_.fileName);
  if (file.isEmpty()) return;
  // The folder is remembered before writing, so it is kept even when the write then fails.
  if (owner_) owner_->RememberFolderFor(QStringLiteral("report"), file);
  text ? SaveText(file) : SaveCsv(file);
}

// Writes content_.text through WriteTieOutFile. Any std::exception is shown in an error box and
// the report window stays open.
void ReportWindow::SaveText(const QString& file) {
  try {
    WriteTieOutFile(file.toStdString(), content_.text);
  } catch (const std::exception& e) {
    ShowMessageBox(this, kHataCaption, QString::fromUtf8(e.what()));
  }
}

// content_.csv is already encoded, so its bytes are written as they are.
void ReportWindow::SaveCsv(const QString& file) {
  try {
    WriteTieOutFile(file.toStdString(), content_.csv);
  } catch (const std::exception& e) {
    ShowMessageBox(this, kHataCaption, QString::fromUtf8(e.what()));
  }
}

// CloseEditors ends any open edit in the option trees before the selection and options are read.
CheckReport RunWindowCheck(TransferWindow& window) {
  window.CloseEditors();
  const CompanySelection& s = window.Selection();
  // A source company is always required; its message reaches the user through the button's warning
  // box.
  if (!s.Source().ready) throw std::runtime_error("Önce devredilecek firmayı seçin.");
  CheckSettings settings;
  settings.transferDate = s.TransferDate();
  settings.options = window.Options();
  // In a movement run the target stays empty, because the new company is not made yet. In a cards
  // run the target is the chosen company's path, or empty when that company is not ready, which
  // throws next.
  const std::string target = s.MovementRun() || !s.Target().ready ? "" : s.Target().path;
  if (!s.MovementRun() && target.empty())
    throw std::runtime_error("Önce yeni çalışılacak firmayı seçin.");
  CheckReport report = CheckDatabases(s.Source().path, target, settings);
  // The subject records which companies and date the report covers.
  report.subject = window.RunListSubject();
  return report;
}

// In a movement run, the target is the new company found in the company list by its code. In a
// cards run, it is the chosen target's path.
TieOutReport RunWindowTieOut(TransferWindow& window) {
  window.CloseEditors();
  const CompanySelection& s = window.Selection();
  if (!s.Source().ready) throw std::runtime_error("Önce devredilecek firmayı seçin.");
  std::string target;
  if (s.MovementRun()) {
    // The integration database may be null when the company list was never opened. In that case
    // the target stays empty and the run throws.
    devir::IntegrationDatabase* companies = window.IntegrationDatabase();
    if (companies && !s.NewCompanyCode().empty()) {
      target = FindCompanyPath(companies->Listed(), companies->All(), s.NewCompanyCode()).path;
      // A single Refresh and a second lookup cover a company added after the list was read. If it
      // is still missing, the throw below follows.
      if (target.empty()) {  // registered since the list was read (by the command line)
        companies->Refresh();
        target = FindCompanyPath(companies->Listed(), companies->All(), s.NewCompanyCode()).path;
      }
    }
    // An empty code, a missing company list, or a code not found after refreshing all end here.
    if (target.empty())
      throw std::runtime_error("Yeni firma kayıtlı değil: mutabakat devirden sonra yapılır.");
  } else {
    if (!s.Target().ready) throw std::runtime_error("Önce yeni çalışılacak firmayı seçin.");
    target = s.Target().path;
  }
  TieOutSettings settings;
  settings.transferDate = s.TransferDate();
  settings.options = window.Options();
  // Both runs get the same transfer date and options as the window would use for the transfer.
  TieOutReport report = TieOutDatabases(s.Source().path, target, settings);
  report.subject = window.RunListSubject();
  return report;
}

// The new buttons are children of the start button's parent widget. They are disabled together
// with the other controls during a run.
void AddReportButtons(TransferWindow& window) {
  QPushButton* start = window.BtnStart();
  // Searched from the widget that holds the start button: the window keeps its controls in a
  // widget of their own (disabled during a run while the progress stays readable).
  QWidget* holder = start->parentWidget();
  // When no box layout holding the start button is found, the buttons are still created but placed
  // in no layout.
  QBoxLayout* row = LayoutHolding(holder ? holder->layout() : nullptr, start);
  auto* check = new QPushButton(QStringLiteral("Ön Kontrol"), start->parentWidget());
  check->setObjectName(QStringLiteral("btnOnKontrol"));
  auto* tieOut = new QPushButton(QStringLiteral("Mutabakat"), start->parentWidget());
  tieOut->setObjectName(QStringLiteral("btnMutabakat"));
  if (row) {
    // They are inserted right after the start button, giving the order start, check, tie-out.
    const int at = row->indexOf(start) + 1;
    row->insertWidget(at, check);
    row->insertWidget(at + 1, tieOut);
  }
  // The run is synchronous on the GUI thread. The wait cursor covers the run only and is restored
  // before the dialog opens. The dialog is built on the stack and executed modally.
  auto show = [&window](auto run, auto content) {
    try {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      auto report = run(window);
      QApplication::restoreOverrideCursor();
      ReportWindow dialog(AboutChoices(content(report), window), &window);
      dialog.exec();
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      ShowMessageBox(&window, kUyariCaption, QString::fromUtf8(e.what()));
    }
  };
  // The window is the connection's context, so the connection ends when the window is destroyed.
  QObject::connect(check, &QPushButton::clicked, &window,
                   [show] { show(RunWindowCheck, CheckContent); });
  QObject::connect(tieOut, &QPushButton::clicked, &window,
                   [show] { show(RunWindowTieOut, TieOutContent); });
}

// Finds the button by the object name given in AddReportButtons. Returns null if that function has
// not run on this window.
QPushButton* CheckButton(const TransferWindow& window) {
  return window.findChild<QPushButton*>(QStringLiteral("btnOnKontrol"));
}
QPushButton* TieOutButton(const TransferWindow& window) {
  return window.findChild<QPushButton*>(QStringLiteral("btnMutabakat"));
}

}  // namespace devir::ui
