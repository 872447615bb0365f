/*
 * Builds the two modal dialogs around a transfer run: the warning before it, whose answer decides
 * whether the run goes ahead, and the plain list of report lines after it. ConfirmTransferWarning
 * and ShowTransferReport each build their dialog on the stack and call exec, so the caller waits
 * until it closes.
 */
#include "ui/transfer_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/message_box.h"

namespace devir::ui {

// With an empty summary, no summary title or memo is added, summary_ stays null, and the dialog
// opens shorter.
WarningDialog::WarningDialog(QWidget* parent, const QStringList& summary) : QDialog(parent) {
  setObjectName(QStringLiteral("frmWarning"));
  setWindowTitle(QStringLiteral("Uyarı"));
  setModal(true);

  auto* important = new QLabel(QStringLiteral("Önemli :"), this);
  QFont bold = important->font();
  bold.setBold(true);
  important->setFont(bold);

  auto* first = new QLabel(FirstBlock(), this);
  first->setObjectName(QStringLiteral("lblFirst"));
  first->setWordWrap(true);
  auto* second = new QLabel(SecondBlock(), this);
  second->setObjectName(QStringLiteral("lblSecond"));
  second->setWordWrap(true);

  continue_ = new QPushButton(QStringLiteral("Devam"), this);
  // Devam is the default button, so Enter continues the run.
  continue_->setDefault(true);
  giveUp_ = new QPushButton(QStringLiteral("Vazgeç"), this);
  connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
  // Vazgeç rejects, just as closing the window or pressing Escape does.
  connect(giveUp_, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(continue_);
  buttons->addWidget(giveUp_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(important);
  layout->addWidget(first);
  layout->addWidget(second);
  if (!summary.isEmpty()) {
    auto* title = new QLabel(QStringLiteral("Yapılacak devir:"), this);
    title->setFont(bold);
    // The lines are joined with newlines into a read-only memo that wraps at its width.
    summary_ = new QPlainTextEdit(summary.join(QLatin1Char('\n')), this);
    summary_->setObjectName(QStringLiteral("SummaryMemo"));
    summary_->setReadOnly(true);
    summary_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    layout->addWidget(title);
    // A stretch of 1 lets the summary take the dialog's extra height.
    layout->addWidget(summary_, 1);
  }
  layout->addLayout(buttons);
  // The dialog is 600 wide, and 420 or 600 tall depending on whether a summary is shown.
  ResizeWithinScreen(this, 600, summary.isEmpty() ? 420 : 600);
}

// Static, because the warning text does not depend on any dialog instance.
QString WarningDialog::FirstBlock() {
  return QStringLiteral(
      "Devir işlemine başlamadan önce filtre seçenekleri doğru işaretlenmelidir.Lütfen yardım "
      "bölümünü okuyunuz. Filtrelerde gelen ön değerler, eski (devir yapılacak) firmadaki "
      "değerleri aynı şekilde yeni firmaya aktaracak şekildedir. \n"
      "\n"
      "-Kart bilgileri aktarılmadan kartlara ait bakiyeler ve hareketler aktarılamaz.\n"
      "-Kart ve bakiye bilgileri uygun kriterler varsa ikinci defa aktarılabilir.\n"
      "-Kart Üzerindeki Durumu Pasif olan kartlar ve bakiyeleri aktarılmayacak.\n"
      "-Devir işleminden sonra son durumu Portföye İade olan çekler/senetlerin son durumu "
      "Portföyde olarak değiştirilecek. Son durumu Firma Çeki/Senedi İade olan firma çek/senet "
      "kartlarının aktarımı yapılmayacaktır.\n"
      "-Devir tarihinden sonrasına ait hareketleriniz varsa Hareketler Aktarılsın ile aktarım "
      "yapmayı tercih ediniz. Aksi takdirde hareket aktarımı sonradan yapılamayacaktır. ");
}

QString WarningDialog::SecondBlock() {
  return QStringLiteral(
      "-Eğer personel modülü varsa ve yeni çalışılacak döneme, devirden önce girilmiş puantaj "
      "fişleri varsa bu puantaj fişleri Kümülatif Vergi Matrahı tutarının doğru çalışması için "
      "yeniden kayıt edilmelidir.\n"
      "-Hareket devrinde devir tarihinden öncesine ait irsaliyelerden devir tarihi sonrasına "
      "fatura edilenlerin yeni dönemdeki faturalarla olan bağlantısı koparılacaktır.");
}

// Returns true only when Devam accepted the dialog; every other way of closing it returns false.
bool ConfirmTransferWarning(QWidget* parent, const QStringList& summary) {
  WarningDialog dialog(parent, summary);
  return dialog.exec() == QDialog::Accepted;
}

// An empty subject leaves the caption as "Devir Raporu"; otherwise the subject follows it after a
// colon.
ReportDialog::ReportDialog(const QStringList& lines, QWidget* parent, const QString& subject)
    : QDialog(parent) {
  setObjectName(QStringLiteral("frmReport"));
  setWindowTitle(subject.isEmpty() ? QStringLiteral("Devir Raporu")
                                   : QStringLiteral("Devir Raporu: ") + subject);
  setModal(true);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("ReportMemo"));
  memo_->setReadOnly(true);
  // The vertical scroll bar is always shown, even when the lines fit.
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setPlainText(lines.join(QLatin1Char('\n')));
  auto* close = new QPushButton(QStringLiteral("Kapat"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(buttons);
  resize(520, 360);
}

void ShowTransferReport(QWidget* parent, const QStringList& lines, const QString& subject) {
  ReportDialog dialog(lines, parent, subject);
  dialog.exec();
}

}  // namespace devir::ui
