// The windows a transfer run shows around its work: the warning before it starts
// (frmWarning, "Devam" or "Vazgeç") and the report of the tables that could not be carried
// (frmReport, "Devir Raporu").
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace devir::ui {

class WarningDialog : public QDialog {
  Q_OBJECT
 public:
  // `summary`: what the run will do, shown above the buttons.
  explicit WarningDialog(QWidget* parent = nullptr, const QStringList& summary = {});

  static QString FirstBlock();
  static QString SecondBlock();

  QPushButton* ContinueButton() const { return continue_; }
  QPushButton* GiveUpButton() const { return giveUp_; }
  QPlainTextEdit* Summary() const { return summary_; }  // null without a summary

 private:
  QPlainTextEdit* summary_ = nullptr;
  QPushButton* continue_;
  QPushButton* giveUp_;
};

// Shows the warning modally; true when the user chose "Devam".
bool ConfirmTransferWarning(QWidget* parent, const QStringList& summary = {});

class ReportDialog : public QDialog {
  Q_OBJECT
 public:
  // `subject`: the companies and date the report is about, in its caption.
  explicit ReportDialog(const QStringList& lines, QWidget* parent = nullptr,
                        const QString& subject = {});

  QPlainTextEdit* Memo() const { return memo_; }  // ReportMemo

 private:
  QPlainTextEdit* memo_;
};

// Shows the report lines modally.
void ShowTransferReport(QWidget* parent, const QStringList& lines, const QString& subject = {});

}  // namespace devir::ui
