/*
 * Main transfer window, holding the choice controls above a progress area. The choices are source
 * and target companies, the new company's code and name, the transfer date, the run options, the
 * option trees, and the filter and run buttons. User edits go into selection_ or options_.
 * ShowSelection and ShowRunKind then rewrite the controls and the start button's state from that
 * state. StartTransfer hands the window to startHandler_, and a run reports back through SetPart,
 * SetInfo, the progress and time setters, SetRunActive and SetRunLog. Window size, companies and
 * folders are persisted through an optional QSettings.
 */
#include "ui/transfer_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "db/error.h"
#include "engine/progress_reporter.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "run/run_summary.h"
#include "shell/output_file.h"
#include "shell/settings.h"
#include "ui/company_selector.h"
#include "ui/help_window.h"
#include "ui/message_box.h"
#include "ui/option_tree_view.h"

namespace devir::ui {

namespace {

// Shown under the date field and as its tooltip whenever ShowDateState finds the date invalid.
const QString kInvalidDateText =
    QStringLiteral("Geçersiz tarih: gün.ay.yıl olarak yazın, örneğin 01.03.2026.");

// The company list could not be opened: which database was looked for, and which setting
// points there, so that the user knows what to put right.
std::string IntegrationDatabaseMessage(const std::string& name, long code) {
  // An I/O error code gets the not-found wording; any other code gets the could-not-open wording.
  std::string text =
      code == db::codes::kIoError ? "Firma listesi bulunamadı: " : "Firma listesi açılamadı: ";
  text += name + "\r\n\r\n";
  const char* variable = std::getenv("DEVIR_INTEGRATION_DB");
  // A set, non-empty DEVIR_INTEGRATION_DB is named as the place to look. Otherwise the message
  // points to the settings file, or says that no settings file was found and the default location
  // was used.
  if (variable != nullptr && *variable != '\0') {
    text += "Bu yeri DEVIR_INTEGRATION_DB ortam değişkeni gösteriyor.";
  } else {
    const std::string& file = CurrentSettings().settingsFile;
    text +=
        "Firma listesinin (entegrasyon veri tabanı) yeri ayar dosyasındaki "
        "\"integration_database\" satırıyla ya da DEVIR_INTEGRATION_DB ortam değişkeniyle "
        "belirtilir";
    text += file.empty() ? "; ayar dosyası bulunamadı, varsayılan yer kullanıldı."
                         : " (ayar dosyası: " + file + ").";
  }
  text += "\r\nFirmalar listelenemediği için devir yapılamaz.";
  return text;
}

}  // namespace

// Zero-padded day.month.year. For example, day 1, month 3, year 2026 gives "01.03.2026".
QString FormatDate(const db::Date& date) {
  return QStringLiteral("%1.%2.%3")
      .arg(date.day, 2, 10, QLatin1Char('0'))
      .arg(date.month, 2, 10, QLatin1Char('0'))
      .arg(date.year, 4, 10, QLatin1Char('0'));
}

// selection_ is given listed_ and all_, which SetCompanies fills later, and the first day of the
// current month. The help paths and the starting file-dialog folder are all based on the program's
// folder.
TransferWindow::TransferWindow(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      selection_(listed_, all_, dialogs, SystemHostEnvironment(), FirstOfMonth(db::Today())),
      helpFile_(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("Yardim/sarvum.hlp"))),
      helpPage_(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("Yardim/devir.html"))),
      fileFolder_(QCoreApplication::applicationDirPath()) {
  setObjectName(QStringLiteral("frmDevir"));
  setWindowTitle(kTransferWindowCaption);
  // ShowRunKind writes into the controls, so it must run after BuildControls.
  BuildControls();
  ShowRunKind();
}

// The trees' views outlive the options they show (child widgets go after the members): an edit
// still open is ended while the options are there.
TransferWindow::~TransferWindow() { CloseEditors(); }

void TransferWindow::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);
  // Everything a run disables; the progress area below stays enabled and readable.
  controls_ = new QWidget(central);
  controls_->setObjectName(QStringLiteral("Controls"));
  // Both trees show option trees owned by options_; the stack below shows one of them at a time.
  cardsTree_ = new OptionTreeView(options_.Trees().cards, controls_);
  movementsTree_ = new OptionTreeView(options_.Trees().movements, controls_);
  treeStack_ = new QStackedWidget(controls_);
  treeStack_->addWidget(cardsTree_);
  treeStack_->addWidget(movementsTree_);
  treeStack_->setMinimumWidth(470);

  // Left: the choices; right: the tree in force; below: the progress of a run.
  auto* top = new QHBoxLayout(controls_);
  top->setContentsMargins(0, 0, 0, 0);
  // The choices column has stretch 0 and the tree has stretch 1, so the tree takes the extra
  // width.
  top->addLayout(BuildChoices(), 0);
  top->addWidget(treeStack_, 1);

  // The progress area is a sibling of controls_, not a child of it.
  BuildProgressArea(central);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(controls_, 1);
  layout->addWidget(progressArea_);
  resize(860, 600);

  // Tab order and connections need every control to exist, so they come last.
  SetKeyboardOrder();
  ConnectControls();
}

// The widgets are parented to controls_; the returned layout is added to the top row by
// BuildControls.
QLayout* TransferWindow::BuildChoices() {
  auto* sourceLabel = new QLabel(QStringLiteral("Devir Yapılacak Firma"), controls_);
  oldCompany_ = new CompanySelector(controls_);
  oldCompany_->setObjectName(QStringLiteral("cbOldCompany"));
  sourceLabel->setBuddy(oldCompany_);

  newCompanyLabel_ = new QLabel(controls_);
  newCompanyLabel_->setObjectName(QStringLiteral("lblNewCompany"));
  newCompany_ = new CompanySelector(controls_);
  newCompany_->setObjectName(QStringLiteral("cbNewCompany"));
  newFirmaName_ = new QLineEdit(controls_);
  newFirmaName_->setObjectName(QStringLiteral("NewFirmaName"));
  // The new company's code is limited to 10 characters.
  newFirmaName_->setMaxLength(10);
  // ShowRunKind switches this stack between the company selector (cards run) and the code field
  // (movement run).
  targetStack_ = new QStackedWidget(controls_);
  targetStack_->addWidget(newCompany_);
  targetStack_->addWidget(newFirmaName_);
  targetStack_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  newFirmaAdiLabel_ = new QLabel(QStringLiteral("Yeni Firmanın Adı"), controls_);
  newFirmaAdi_ = new QLineEdit(controls_);
  newFirmaAdi_->setObjectName(QStringLiteral("NewFirmaAdi"));
  newFirmaAdi_->setMaxLength(100);  // FIRMA.ADI of the company list
  newFirmaAdiLabel_->setBuddy(newFirmaAdi_);

  auto* dateLabel = new QLabel(QStringLiteral("Devir Tarihi"), controls_);
  transferDate_ = new QLineEdit(controls_);
  transferDate_->setObjectName(QStringLiteral("deDevirTarihi"));
  transferDate_->setMaxLength(10);
  transferDate_->setFixedWidth(110);
  transferDate_->setPlaceholderText(QStringLiteral("GG.AA.YYYY"));
  dateLabel->setBuddy(transferDate_);
  // Hidden here; ShowDateState shows it only for an invalid date in a movement run.
  dateError_ = new QLabel(kInvalidDateText, controls_);
  dateError_->setObjectName(QStringLiteral("lblDateError"));
  dateError_->setWordWrap(true);
  dateError_->setStyleSheet(QStringLiteral("color: #b00000;"));
  dateError_->hide();

  auto* group = new QGroupBox(QStringLiteral(" Devir Seçenekleri "), controls_);
  userSettingsBox_ = new QCheckBox(QStringLiteral("Kullanıcıya Özel Ayarlar Aktarılsın"), group);
  userSettingsBox_->setObjectName(QStringLiteral("cbKullaniciAyar"));
  cardsBox_ = new QCheckBox(QStringLiteral("Kartlar Aktarılsın"), group);
  cardsBox_->setObjectName(QStringLiteral("cbKartlar"));
  balancesBox_ = new QCheckBox(QStringLiteral("Bakiyeler Aktarılsın"), group);
  balancesBox_->setObjectName(QStringLiteral("cbBakiyeler"));
  movementsBox_ = new QCheckBox(QStringLiteral("Hareketler Aktarılsın"), group);
  movementsBox_->setObjectName(QStringLiteral("cbHareketler"));
  auto* groupLayout = new QVBoxLayout(group);
  for (QCheckBox* box : {userSettingsBox_, cardsBox_, balancesBox_, movementsBox_})
    groupLayout->addWidget(box);

  saveFilter_ = new QPushButton(QStringLiteral("Filtre Kaydet"), controls_);
  saveFilter_->setObjectName(QStringLiteral("btnSaveFilter"));
  loadFilter_ = new QPushButton(QStringLiteral("Filtre Yükle"), controls_);
  loadFilter_->setObjectName(QStringLiteral("btnLoadFilter"));
  start_ = new QPushButton(QStringLiteral("Başlat"), controls_);
  start_->setObjectName(QStringLiteral("btnStart"));
  help_ = new QPushButton(QStringLiteral("Yardım"), controls_);
  help_->setObjectName(QStringLiteral("btnHelp"));
  close_ = new QPushButton(QStringLiteral("Kapat"), controls_);
  close_->setObjectName(QStringLiteral("btnClose"));

  auto* left = new QVBoxLayout;
  left->addWidget(sourceLabel);
  left->addWidget(oldCompany_);
  left->addSpacing(6);
  left->addWidget(newCompanyLabel_);
  left->addWidget(targetStack_);
  left->addWidget(newFirmaAdiLabel_);
  left->addWidget(newFirmaAdi_);
  left->addSpacing(6);
  left->addWidget(dateLabel);
  left->addWidget(transferDate_);
  left->addWidget(dateError_);
  left->addSpacing(6);
  left->addWidget(group);
  auto* filterButtons = new QHBoxLayout;
  filterButtons->addWidget(saveFilter_);
  filterButtons->addWidget(loadFilter_);
  left->addLayout(filterButtons);
  // The stretch pushes the run buttons to the bottom of the column.
  left->addStretch();
  auto* runButtons = new QHBoxLayout;
  runButtons->addWidget(start_);
  runButtons->addWidget(help_);
  runButtons->addWidget(close_);
  left->addLayout(runButtons);

  return left;
}

// Widgets the run updates while controls_ is disabled.
void TransferWindow::BuildProgressArea(QWidget* central) {
  progressArea_ = new QWidget(central);
  progressArea_->setObjectName(QStringLiteral("ProgressArea"));
  part_ = new QLabel(progressArea_);
  part_->setObjectName(QStringLiteral("lblPart"));
  info_ = new QLabel(progressArea_);
  info_->setObjectName(QStringLiteral("lblInfo"));
  for (QLabel* label : {part_, info_}) {
    // A long text must not widen the window; its whole text is in the tooltip.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  }
  QFont bold = part_->font();
  bold.setBold(true);
  part_->setFont(bold);
  totalProgress_ = new QProgressBar(progressArea_);
  totalProgress_->setObjectName(QStringLiteral("TotalProgress"));
  currentProgress_ = new QProgressBar(progressArea_);
  currentProgress_->setObjectName(QStringLiteral("CurrentProgress"));
  for (QProgressBar* bar : {totalProgress_, currentProgress_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);  // until a run says what the bars count
  }
  cancel_ = new QPushButton(QStringLiteral("İptal"), progressArea_);
  cancel_->setObjectName(QStringLiteral("btnCancel"));
  // Escape presses İptal, which leads to RequestStop.
  cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
  cancel_->hide();
  time_ = new QLabel(progressArea_);
  time_->setObjectName(QStringLiteral("lblTime"));
  runLogButton_ = new QPushButton(QStringLiteral("Devir Günlüğü"), progressArea_);
  runLogButton_->setObjectName(QStringLiteral("btnRunLog"));
  runLogButton_->hide();  // until a run ended

  auto* progress = new QGridLayout(progressArea_);
  progress->setContentsMargins(0, 0, 0, 0);
  progress->addWidget(part_, 0, 0);
  progress->addWidget(info_, 0, 1);
  progress->addWidget(totalProgress_, 1, 0, 1, 2);
  progress->addWidget(currentProgress_, 2, 0, 1, 2);
  progress->addWidget(time_, 0, 2);
  // İptal and Devir Günlüğü share the same cell. SetRunActive and SetRunLog show İptal only during
  // a run and the log button only outside one.
  progress->addWidget(cancel_, 1, 2, 2, 1);
  progress->addWidget(runLogButton_, 1, 2, 2, 1);
  progress->setColumnStretch(0, 1);
  progress->setColumnStretch(1, 1);
}

// Each control's Tab moves to the next control in the array.
void TransferWindow::SetKeyboardOrder() {
  // The keyboard walks the window as it reads: companies, date, options, tree, buttons.
  QWidget* order[] = {oldCompany_,   newCompany_,      newFirmaName_,  newFirmaAdi_,
                      transferDate_, userSettingsBox_, cardsBox_,      balancesBox_,
                      movementsBox_, cardsTree_,       movementsTree_, saveFilter_,
                      loadFilter_,   start_,           help_,          close_};
  // Chaining consecutive pairs fixes the whole order: 16 widgets give 15 links.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TransferWindow::ConnectControls() {
  connect(oldCompany_, &CompanySelector::ValueChanged, this, &TransferWindow::SourceChanged);
  connect(newCompany_, &CompanySelector::ValueChanged, this, &TransferWindow::TargetChanged);
  // textChanged also fires on programmatic changes such as ClearNewCompanyCode, so the selection
  // and the start button follow every change.
  connect(newFirmaName_, &QLineEdit::textChanged, this, [this](const QString& code) {
    selection_.SetNewCompanyCode(code.toStdString());
    UpdateStartButton();
  });
  // textEdited fires only on user edits. The default name set by ShowDefaultNewCompanyName
  // therefore never counts as typed.
  connect(newFirmaAdi_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Emptied, the name follows the source again.
    nameTyped_ = !text.trimmed().isEmpty();
  });
  // Each keystroke re-checks the date; editingFinished then rewrites a valid date in its canonical
  // form.
  connect(transferDate_, &QLineEdit::textChanged, this, &TransferWindow::TransferDateTyped);
  connect(transferDate_, &QLineEdit::editingFinished, this, &TransferWindow::TransferDateEdited);

  // Only a user's click sets groups of rows; a change by program (a movement run) does not.
  connect(userSettingsBox_, &QCheckBox::clicked, this,
          [this](bool checked) { options_.ClickUserSettings(checked); });
  // Open editors are closed before options_ changes the rows they edit. The trees are then
  // refreshed to show the new values.
  connect(cardsBox_, &QCheckBox::clicked, this, [this](bool checked) {
    CloseEditors();
    options_.ClickCards(checked);
    RefreshTrees();
  });
  connect(balancesBox_, &QCheckBox::clicked, this, [this](bool checked) {
    CloseEditors();
    options_.ClickBalances(checked);
    RefreshTrees();
  });
  // Uses toggled, not clicked. ShowRunKind blocks this box's signals when it sets the box, so only
  // the user's toggles reach MovementRunChanged.
  connect(movementsBox_, &QCheckBox::toggled, this, &TransferWindow::MovementRunChanged);

  // Each view is captured so the handler knows which tree changed.
  for (OptionTreeView* view : {cardsTree_, movementsTree_})
    connect(view, &OptionTreeView::ListChoiceChanged, this,
            [this, view](const OptionNode* row, const QString& text) {
              ListChoiceChanged(view, row, text);
            });

  connect(saveFilter_, &QPushButton::clicked, this, &TransferWindow::SaveFilter);
  connect(loadFilter_, &QPushButton::clicked, this, &TransferWindow::LoadFilter);
  connect(start_, &QPushButton::clicked, this, &TransferWindow::StartTransfer);
  connect(help_, &QPushButton::clicked, this, &TransferWindow::ShowHelp);
  // Closing through QWidget::close goes through closeEvent, which stores the window size.
  connect(close_, &QPushButton::clicked, this, &QWidget::close);
  connect(cancel_, &QPushButton::clicked, this, &TransferWindow::RequestStop);
  connect(runLogButton_, &QPushButton::clicked, this, &TransferWindow::ShowRunLog);
}

// Every activation resets the caption to kTransferWindowCaption.
bool TransferWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) setWindowTitle(kTransferWindowCaption);
  return QMainWindow::event(event);
}

// When the settings cannot be read, an error is shown and no database is opened, so the company
// selectors stay empty.
void TransferWindow::ConnectIntegrationDatabase(const std::string& programPath) {
  std::string name;
  try {
    name = IntegrationDatabaseNameFor(programPath, SystemHostEnvironment());
  } catch (const std::exception& e) {
    // The settings themselves could not be read.
    dialogs_.ShowErrorBox(kErrorCaption, "Ayarlar okunamadı; firma listesi açılamadı.", e.what());
    return;
  }
  OpenIntegrationDatabase(name);
}

// On any failure, integration_ and the company lists stay as they were. The user sees why the list
// could not be opened.
void TransferWindow::OpenIntegrationDatabase(const std::string& name) {
  try {
    // A database file held by another process gets the in-use message instead of the setup hint.
    UseIntegrationDatabase(devir::IntegrationDatabase::Connect(name));
  } catch (const db::DbError& e) {
    // Held by another program, it is there and in use: not a place to put right.
    dialogs_.ShowErrorBox(kErrorCaption,
                          db::FileHeldByAnotherProcess(e)
                              ? DatabaseInUseMessage(kCompanyListDatabase, name)
                              : IntegrationDatabaseMessage(name, e.Code()),
                          DatabaseErrorDetail(e));
  } catch (const std::exception& e) {
    dialogs_.ShowErrorBox(kErrorCaption, "Firma listesi açılamadı: " + name, e.what());
  }
}

// Any earlier database is replaced, and the selectors are reloaded from the new one.
void TransferWindow::UseIntegrationDatabase(devir::IntegrationDatabase database) {
  integration_.emplace(std::move(database));
  ReloadCompanies();
}

// Does nothing until a company list database is in use.
void TransferWindow::ReloadCompanies() {
  if (integration_) SetCompanies(integration_->Listed(), integration_->All());
}

// Both selectors show only the listed companies; `all` is kept alongside them for selection_.
void TransferWindow::SetCompanies(CompanyList listed, CompanyList all) {
  listed_ = std::move(listed);
  all_ = std::move(all);
  oldCompany_->SetCompanies(listed_);
  newCompany_->SetCompanies(listed_);
}

// The tree that is shown is the one filter save and load act on.
OptionTreeView* TransferWindow::ActiveTreeView() const {
  return options_.MovementRun() ? movementsTree_ : cardsTree_;
}

// The label ignores its text width, so the tooltip carries the whole text.
void TransferWindow::SetPart(const QString& text) {
  part_->setText(text);
  part_->setToolTip(text);
}

void TransferWindow::SetInfo(const QString& text) {
  info_->setText(text);
  info_->setToolTip(text);
}

namespace {

// A bar says what it counts once a run gave it a maximum.
void SetBar(QProgressBar* bar, int position, int maximum, const QString& format) {
  // The maximum is at least 1, so the range stays valid. For example, a maximum of 0 gives a 0..1
  // range with no text, and position 150 with maximum 100 is clamped to 100.
  bar->setRange(0, std::max(maximum, 1));
  bar->setValue(std::clamp(position, 0, bar->maximum()));
  // %v and %m are the bar's value and maximum.
  bar->setFormat(maximum > 0 ? format : QString());
  bar->setTextVisible(maximum > 0);
}

}  // namespace

// For example, position 3 of 12 shows "Adım 3 / 12".
void TransferWindow::SetTotalProgress(int position, int maximum) {
  SetBar(totalProgress_, position, maximum, QStringLiteral("Adım %v / %m"));
}

void TransferWindow::SetCurrentProgress(int position, int maximum) {
  SetBar(currentProgress_, position, maximum, QStringLiteral("Kayıt %v / %m"));
}

// A negative elapsed time omits the elapsed part, and the remaining part appears only when
// positive. When both are absent, the label is cleared.
void TransferWindow::SetTimes(int elapsedSeconds, int remainingSeconds) {
  QString text;
  if (elapsedSeconds >= 0)
    text = QStringLiteral("Geçen süre: %1").arg(ToQString(FormatDuration(elapsedSeconds)));
  if (remainingSeconds > 0)
    text +=
        QStringLiteral("   Kalan: yaklaşık %1").arg(ToQString(FormatDuration(remainingSeconds)));
  time_->setText(text);
}

// The log button appears only when there is a log and no run is active.
void TransferWindow::SetRunLog(const QString& text) {
  runLog_ = text;
  runLogButton_->setVisible(!text.isEmpty() && !runActive_);
}

void TransferWindow::ShowRunLog() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("frmRunLog"));
  dialog.setWindowTitle(QStringLiteral("Devir Günlüğü"));
  // The memo and buttons are children of the stack-allocated dialog and go with it when this
  // method returns.
  auto* memo = new QPlainTextEdit(runLog_, &dialog);
  memo->setObjectName(QStringLiteral("LogMemo"));
  memo->setReadOnly(true);
  auto* save = new QPushButton(QStringLiteral("&Kaydet"), &dialog);
  save->setObjectName(QStringLiteral("btnKaydet"));
  auto* close = new QPushButton(QStringLiteral("Kapat"), &dialog);
  close->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(memo, 1);
  layout->addLayout(buttons);
  // Opens in the "log" folder, with a file name built from the run's subject. An empty answer
  // saves nothing.
  connect(save, &QPushButton::clicked, &dialog, [this] {
    const std::string file =
        dialogs_.AskSaveTextFile(FolderFor(QStringLiteral("log")).toStdString(),
                                 "Devir_Gunlugu_" + RunSubjectFileName().toStdString() + ".txt");
    if (!file.empty()) SaveRunLog(ToQString(file));
  });
  connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  dialog.resize(640, 440);
  dialog.exec();
}

// The folder is remembered before the write, even if the write fails.
void TransferWindow::SaveRunLog(const QString& file) {
  RememberFolderFor(QStringLiteral("log"), file);
  try {
    WriteWholeFile(file.toStdString(), runLog_.toStdString());  // text files are UTF-8
  } catch (const std::exception& e) {
    dialogs_.ShowErrorBox(kErrorCaption, "Devir günlüğü kaydedilemedi: " + file.toStdString(),
                          e.what());
  }
}

// Disables everything in controls_ and shows a wait cursor over it, while the progress area stays
// usable.
void TransferWindow::SetRunActive(bool active) {
  runActive_ = active;
  runLogButton_->setVisible(!active && !runLog_.isEmpty());
  controls_->setEnabled(!active);
  if (active)
    controls_->setCursor(Qt::WaitCursor);
  else
    controls_->unsetCursor();
  // Resets the text that RequestStop set during the previous stop.
  cancel_->setText(QStringLiteral("İptal"));
  cancel_->setEnabled(active);
  // İptal appears only in a run that CanStopRun allows to be stopped.
  cancel_->setVisible(active && CanStopRun());
  // Focus goes to İptal, because every other control is disabled during a run.
  if (active && cancel_->isVisible()) cancel_->setFocus(Qt::OtherFocusReason);
}

// Disabling İptal after the first press makes repeated presses, and Escape, do nothing until the
// next SetRunActive.
void TransferWindow::RequestStop() {
  if (!runActive_ || !stopHandler_ || !cancel_->isEnabled()) return;
  cancel_->setEnabled(false);
  cancel_->setText(QStringLiteral("Durduruluyor..."));
  stopHandler_();
}

// The part label gets the time of the failure as HH:mm:ss.
void TransferWindow::ShowRunFailed(const QString& message) {
  SetPart(QStringLiteral("Devir işlemi hata ile sona erdi!  ") +
          QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  SetInfo(DisplayLineBreaks(message).simplified());  // one line; the whole text in its tooltip
}

void TransferWindow::ShowRunStopped(bool targetMade) {
  SetPart(QStringLiteral("Devir işlemi durduruldu!  ") +
          QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
  // A movement run stopped before its copy was made left no company to speak of.
  SetInfo(targetMade
              ? QStringLiteral("Aktarım yarıda kaldı: yeni çalışılacak firmadaki veriler eksiktir.")
              : QStringLiteral("Aktarım başlamadan durdu: yeni firma oluşturulmadı."));
}

void TransferWindow::CloseEditors() {
  cardsTree_->CloseEditor();
  movementsTree_->CloseEditor();
}

void TransferWindow::UpdateStartButton() { start_->setEnabled(selection_.StartEnabled()); }

// The code is remembered only when the source became ready, so a code that failed is not offered
// next time. The controls are refreshed even after an error.
void TransferWindow::SourceChanged(const QString& code) {
  try {
    selection_.SourceChanged(code.toStdString());
  } catch (const std::exception& e) {
    // What the selection does not show itself (a path that does not decode, reading the period
    // start) ends here.
    ShowSelectionError(kSourceDatabase, selection_.Source().path, e);
  }
  if (settings_ && selection_.Source().ready)
    settings_->setValue(QStringLiteral("companies/source"), code);
  ShowSelection();
}

void TransferWindow::TargetChanged(const QString& code) {
  try {
    selection_.TargetChanged(code.toStdString());
  } catch (const std::exception& e) {
    ShowSelectionError(kTargetDatabase, selection_.Target().path, e);
  }
  if (settings_ && selection_.Target().ready)
    settings_->setValue(QStringLiteral("companies/target"), code);
  ShowSelection();
}

// A database error gets its database detail; any other error is reported as a path that could not
// be read.
void TransferWindow::ShowSelectionError(std::string_view database, const std::string& path,
                                        const std::exception& error) {
  const std::string where = std::string(database) + (path.empty() ? "" : ": " + path);
  if (const auto* dbError = dynamic_cast<const db::DbError*>(&error))
    dialogs_.ShowErrorBox(kErrorCaption, "Veri tabanı açılamadı.\r\n" + where,
                          DatabaseErrorDetail(*dbError));
  else
    dialogs_.ShowErrorBox(kErrorCaption, "Firmanın veri tabanı yolu okunamadı.\r\n" + where,
                          error.what());
}

// An empty code clears the source in selection_ before the controls are refreshed.
void TransferWindow::ClearSource() {
  selection_.SourceChanged("");
  ShowSelection();
}

void TransferWindow::ClearTarget() {
  selection_.TargetChanged("");
  ShowSelection();
}

// Clearing the field fires textChanged, which clears the code in selection_ and updates the start
// button.
void TransferWindow::ClearNewCompanyCode() { newFirmaName_->clear(); }

// Rewrites the selectors, the date, the date's error state, the default name and the start button
// from selection_.
void TransferWindow::ShowSelection() {
  oldCompany_->SetValue(ToQString(selection_.Source().selector));
  newCompany_->SetValue(ToQString(selection_.Target().selector));
  // A typed text that is no date stays as typed until the user corrects it.
  if (selection_.TransferDateValid()) transferDate_->setText(FormatDate(selection_.TransferDate()));
  ShowDateState();
  ShowDefaultNewCompanyName();
  UpdateStartButton();
}

// Once the user has typed a name, it is left alone. Otherwise the name follows the source company,
// its period start and the transfer date. It is empty until the source is ready and the date is
// valid.
void TransferWindow::ShowDefaultNewCompanyName() {
  if (nameTyped_) return;
  const auto period = selection_.SourcePeriodStart();
  const bool known = selection_.Source().ready && selection_.TransferDateValid();
  // An unknown period start is passed as a default-constructed db::Date.
  newFirmaAdi_->setText(known ? ToQString(DefaultNewCompanyName(selection_.SourceCompanyName(),
                                                                period.value_or(db::Date{}),
                                                                selection_.TransferDate()))
                              : QString());
}

QString TransferWindow::NewCompanyName() const { return newFirmaAdi_->text().trimmed(); }

// In a movement run, the target is the new company's code; in a cards run, it is the chosen
// target's selector.
ListSubject TransferWindow::RunListSubject() const {
  return {selection_.Source().selector,
          options_.MovementRun() ? selection_.NewCompanyCode() : selection_.Target().selector,
          selection_.TransferDate()};
}

QString TransferWindow::RunSubjectText() const {
  const ListSubject s = RunListSubject();
  return ToQString(RunSubject(s.source, s.target, s.date));
}

QString TransferWindow::RunSubjectFileName() const {
  const ListSubject s = RunListSubject();
  return ToQString(devir::RunSubjectFileName(s.source, s.target, s.date));
}

// Editors are closed before options_ and selection_ switch run kind, then the controls are rebuilt
// for that kind.
void TransferWindow::MovementRunChanged(bool movementRun) {
  CloseEditors();
  options_.SetMovementRun(movementRun);
  selection_.SetMovementRun(movementRun, db::Today());
  ShowRunKind();
}

void TransferWindow::ShowRunKind() {
  const bool movementRun = options_.MovementRun();
  treeStack_->setCurrentWidget(movementRun ? movementsTree_ : cardsTree_);
  targetStack_->setCurrentWidget(movementRun ? static_cast<QWidget*>(newFirmaName_)
                                             : static_cast<QWidget*>(newCompany_));
  newCompanyLabel_->setText(ToQString(options_.NewCompanyLabel()));
  newFirmaAdiLabel_->setVisible(movementRun);
  newFirmaAdi_->setVisible(movementRun);
  // Only a movement run's date can be typed; in a cards run the field is read-only.
  transferDate_->setEnabled(movementRun);
  const std::pair<QCheckBox*, const CheckBoxState*> boxes[] = {
      {userSettingsBox_, &options_.UserSettings()},
      {cardsBox_, &options_.Cards()},
      {balancesBox_, &options_.Balances()}};
  // Signals are blocked while the boxes mirror options_, so the update triggers no handlers.
  for (const auto& [box, state] : boxes) {
    const QSignalBlocker quiet(box);
    box->setChecked(state->checked);
    box->setEnabled(state->enabled);
  }
  {
    // A separate blocker stops this setChecked from re-entering MovementRunChanged through
    // toggled.
    const QSignalBlocker quiet(movementsBox_);
    movementsBox_->setChecked(movementRun);
  }
  ShowSelection();
}

void TransferWindow::TransferDateTyped(const QString& text) {
  // Only a movement run's date can be typed; a cards run's follows the target's period start.
  if (selection_.MovementRun()) selection_.SetTransferDateText(text.toStdString());
  // The date's error state and the start button are refreshed on every keystroke, even in a cards
  // run where the text is not stored.
  ShowDateState();
  UpdateStartButton();
}

// Text that SetTransferDateText accepts is rewritten through FormatDate. Rejected text stays as
// typed, and the error state shows.
void TransferWindow::TransferDateEdited() {
  if (selection_.SetTransferDateText(transferDate_->text().toStdString()))
    transferDate_->setText(FormatDate(selection_.TransferDate()));
  ShowDateState();
  ShowDefaultNewCompanyName();
  UpdateStartButton();
}

// An invalid date is flagged only in a movement run.
void TransferWindow::ShowDateState() {
  const bool invalid = selection_.MovementRun() && !selection_.TransferDateValid();
  dateError_->setVisible(invalid);
  transferDate_->setStyleSheet(invalid ? QStringLiteral("color: #b00000;") : QString());
  transferDate_->setToolTip(invalid ? kInvalidDateText : QString());
}

void TransferWindow::ListChoiceChanged(OptionTreeView* view, const OptionNode* row,
                                       const QString& text) {
  // The viewport is repainted so the tree shows the new choice at once.
  view->viewport()->update();
  if (NeedsNegativeStockWarning(view->OptionTree(), *row, text.toStdString()))
    dialogs_.ShowMessageBox(kUyariCaption.toStdString(), kNegativeStockWarning);
}

void TransferWindow::RefreshTrees() {
  cardsTree_->RefreshValues();
  movementsTree_->RefreshValues();
}

// Kept only when the folder exists as a directory; an empty name changes nothing.
void TransferWindow::RememberFileDialogFolder(const QString& file) {
  const QString folder = QFileInfo(file).absolutePath();
  if (!file.isEmpty() && QFileInfo(folder).isDir()) fileFolder_ = folder;
}

// Uses the folder remembered for `kind` while it still exists, and falls back to the last folder
// of any file dialog.
QString TransferWindow::FolderFor(const QString& kind) const {
  const auto it = kindFolders_.find(kind);
  return it != kindFolders_.end() && QFileInfo(it->second).isDir() ? it->second : fileFolder_;
}

// Updates the shared fallback folder too, then stores the folder for `kind`, persisting it as
// "folders/<kind>".
void TransferWindow::RememberFolderFor(const QString& kind, const QString& file) {
  RememberFileDialogFolder(file);
  const QString folder = QFileInfo(file).absolutePath();
  if (file.isEmpty() || !QFileInfo(folder).isDir()) return;
  kindFolders_[kind] = folder;
  if (settings_) settings_->setValue(QStringLiteral("folders/") + kind, folder);
}

// A null pointer turns persistence off. Otherwise, the saved size and every remembered folder that
// still exists are loaded.
void TransferWindow::UseSettings(QSettings* settings) {
  settings_ = settings;
  if (!settings_) return;
  const QSize size = settings_->value(QStringLiteral("window/size")).toSize();
  if (size.isValid()) resize(size);
  settings_->beginGroup(QStringLiteral("folders"));
  for (const QString& kind : settings_->childKeys()) {
    const QString folder = settings_->value(kind).toString();
    if (QFileInfo(folder).isDir()) kindFolders_[kind] = folder;
  }
  settings_->endGroup();
}

// Only empty selectors get the remembered codes; a company already chosen is kept.
void TransferWindow::OfferRememberedCompanies() {
  if (!settings_) return;
  // Shown, not yet picked: the sign-in comes when the user confirms the code.
  if (selection_.Source().selector.empty())
    oldCompany_->Offer(settings_->value(QStringLiteral("companies/source")).toString());
  if (selection_.Target().selector.empty())
    newCompany_->Offer(settings_->value(QStringLiteral("companies/target")).toString());
}

void TransferWindow::closeEvent(QCloseEvent* event) {
  if (settings_) settings_->setValue(QStringLiteral("window/size"), size());
  QMainWindow::closeEvent(event);
}

// Saves the tree that is shown, after ending its open edit. A cancelled dialog writes nothing.
void TransferWindow::SaveFilter() {
  OptionTreeView* view = ActiveTreeView();
  view->CloseEditor();
  const std::string file =
      dialogs_.AskSaveFilterFile(FolderFor(QStringLiteral("filter")).toStdString());
  if (file.empty()) return;
  RememberFolderFor(QStringLiteral("filter"), ToQString(file));
  try {
    SaveFilterFile(view->OptionTree(), file);
  } catch (const std::exception& e) {
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  }
}

void TransferWindow::LoadFilter() {
  OptionTreeView* view = ActiveTreeView();
  view->CloseEditor();
  const std::string file =
      dialogs_.AskOpenFilterFile(FolderFor(QStringLiteral("filter")).toStdString());
  if (file.empty()) return;
  // Default-constructed, so looksLikeUtf8 keeps its default when loading throws.
  FilterLoad load;
  RememberFolderFor(QStringLiteral("filter"), ToQString(file));
  try {
    // FilterFileRefused stops here without refreshing. Any other error is shown, then the partly
    // loaded values are refreshed and checked.
    load = LoadFilterFile(view->OptionTree(), file);
  } catch (const FilterFileRefused& e) {
    dialogs_.ShowPlainMessage(e.what());
    return;
  } catch (const std::exception& e) {
    // Rows read before the lines ran out keep their loaded values.
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  }
  view->RefreshValues();
  // Values are loaded as the file holds them; those no editor offers are named, since the
  // phases would not recognise them.
  if (const auto outside = ValuesOutsideLists(view->OptionTree()); !outside.empty())
    dialogs_.ShowMessageBox(
        kUyariCaption.toStdString(),
        "Filtre dosyasında listede olmayan değerler var:\r\n" +
            DescribeValuesOutsideLists(outside) +
            (load.looksLikeUtf8 ? "\r\n" + std::string(kFilterFileLooksUtf8) : std::string()));
}

// When the help file exists but does not open, a warning is shown and the page is not used. When
// neither exists, the message lists both paths.
void TransferWindow::ShowHelp() {
  // The suite's own help file comes first where it is installed.
  if (QFileInfo::exists(helpFile_)) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile_))) return;
    dialogs_.ShowMessageBox(
        kUyariCaption.toStdString(),
        "Yardım dosyası açılamadı:\r\n" + QDir::toNativeSeparators(helpFile_).toStdString());
    return;
  }
  if (!QFileInfo::exists(helpPage_)) {
    dialogs_.ShowMessageBox(kUyariCaption.toStdString(),
                            "Yardım dosyası bulunamadı:\r\n" +
                                QDir::toNativeSeparators(helpFile_).toStdString() + "\r\n" +
                                QDir::toNativeSeparators(helpPage_).toStdString());
    return;
  }
  ShowHelpWindow(this, helpPage_);
}

// Closing editors first ends any open edit before the run reads the options. The enabled check
// also stops starts that do not come from a click.
void TransferWindow::StartTransfer() {
  CloseEditors();
  if (!start_->isEnabled()) return;
  // A far-off transfer date needs a yes from the user before the run begins.
  if (selection_.TransferDateFar() &&
      !dialogs_.AskYesNo(kUyariCaption.toStdString(), selection_.FarTransferDateQuestion()))
    return;
  if (startHandler_) {
    startHandler_(*this);
    return;
  }
  dialogs_.ShowMessageBox(kUyariCaption.toStdString(),
                          "Bu derlemede devir işlemi çalıştırılamıyor: aktarım motoru eklenmedi.");
}

}  // namespace devir::ui
