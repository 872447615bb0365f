// The report lists of the tie-out ("Devir Mutabakatı") and the pre-flight check ("Devir Ön
// Kontrolü"): a summary, a read-only grid of the rows, "&Kaydet" to save the report as text or
// CSV, and "Kapat". The buttons beside the start button that show them.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "tieout/preflight.h"
#include "tieout/tie_out.h"

class QLabel;
class QTableWidget;
class QToolButton;
class QPushButton;

namespace devir::ui {

class TransferWindow;

// What a report window shows and saves.
struct ReportContent {
  QString title;
  QString summary;
  QStringList headers;
  std::vector<QStringList> rows;
  std::string text;  // saved as text (UTF-8)
  std::string csv;   // saved as CSV (already encoded)
  QString fileName;  // suggested name without extension
};
ReportContent TieOutContent(const TieOutReport& report);
ReportContent CheckContent(const CheckReport& report);
// The content named after the window's choices: the companies and date in its title, summary,
// text and suggested file name.
ReportContent AboutChoices(ReportContent content, const TransferWindow& window);

class ReportWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ReportWindow(ReportContent content, QWidget* parent = nullptr);

  QTableWidget* Grid() const { return grid_; }
  QLabel* Summary() const { return summary_; }
  QToolButton* SaveButton() const { return save_; }
  // Writes the report; errors are shown to the user.
  void SaveText(const QString& file);
  void SaveCsv(const QString& file);

 private:
  void AskAndSave(bool text);

  ReportContent content_;
  TransferWindow* owner_;  // the folders of its file dialogs; null: the program's folder
  QLabel* summary_;
  QTableWidget* grid_;
  QToolButton* save_;
};

// Adds "Ön Kontrol" and "Mutabakat" beside the window's start button. The check runs with the
// window's selection and options and writes nothing; the tie-out sets the source against the
// target (a movement run's new company once it is registered). Each shows its report modally.
void AddReportButtons(TransferWindow& window);
QPushButton* CheckButton(const TransferWindow& window);   // "btnOnKontrol"
QPushButton* TieOutButton(const TransferWindow& window);  // "btnMutabakat"

// The window's check and tie-out as the buttons run them, without showing anything; they throw
// std::runtime_error with the user's message when the selection does not allow them.
CheckReport RunWindowCheck(TransferWindow& window);
TieOutReport RunWindowTieOut(TransferWindow& window);

}  // namespace devir::ui
