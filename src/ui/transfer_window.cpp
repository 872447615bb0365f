#include "ui/transfer_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "db/error.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "ui/company_selector.h"
#include "ui/message_box.h"
#include "ui/option_tree_view.h"

namespace devir::ui {

QString FormatDate(const db::Date& date) {
  return QStringLiteral("%1.%2.%3")
      .arg(date.day, 2, 10, QLatin1Char('0'))
      .arg(date.month, 2, 10, QLatin1Char('0'))
      .arg(date.year, 4, 10, QLatin1Char('0'));
}

TransferWindow::TransferWindow(WindowDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      selection_(listed_, all_, dialogs, SystemHostEnvironment(), FirstOfMonth(db::Today())),
      helpFile_(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("Yardim/sarvum.hlp"))) {
  setObjectName(QStringLiteral("frmDevir"));
  setWindowTitle(kTransferWindowCaption);
  BuildControls();
  ShowRunKind();
}

TransferWindow::~TransferWindow() = default;

void TransferWindow::BuildControls() {
  auto* central = new QWidget(this);
  setCentralWidget(central);

  auto* sourceLabel = new QLabel(QStringLiteral("Devir Yapılacak Firma"), central);
  oldCompany_ = new CompanySelector(central);
  oldCompany_->setObjectName(QStringLiteral("cbOldCompany"));
  sourceLabel->setBuddy(oldCompany_);

  newCompanyLabel_ = new QLabel(central);
  newCompanyLabel_->setObjectName(QStringLiteral("lblNewCompany"));
  newCompany_ = new CompanySelector(central);
  newCompany_->setObjectName(QStringLiteral("cbNewCompany"));
  newFirmaName_ = new QLineEdit(central);
  newFirmaName_->setObjectName(QStringLiteral("NewFirmaName"));
  newFirmaName_->setMaxLength(10);
  targetStack_ = new QStackedWidget(central);
  targetStack_->addWidget(newCompany_);
  targetStack_->addWidget(newFirmaName_);
  targetStack_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* dateLabel = new QLabel(QStringLiteral("Devir Tarihi"), central);
  transferDate_ = new QLineEdit(central);
  transferDate_->setObjectName(QStringLiteral("deDevirTarihi"));
  transferDate_->setMaxLength(10);
  transferDate_->setFixedWidth(110);
  dateLabel->setBuddy(transferDate_);

  auto* group = new QGroupBox(QStringLiteral(" Devir Seçenekleri "), central);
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

  saveFilter_ = new QPushButton(QStringLiteral("Filtre Kaydet"), central);
  saveFilter_->setObjectName(QStringLiteral("btnSaveFilter"));
  loadFilter_ = new QPushButton(QStringLiteral("Filtre Yükle"), central);
  loadFilter_->setObjectName(QStringLiteral("btnLoadFilter"));
  start_ = new QPushButton(QStringLiteral("Başlat"), central);
  start_->setObjectName(QStringLiteral("btnStart"));
  help_ = new QPushButton(QStringLiteral("Yardım"), central);
  help_->setObjectName(QStringLiteral("btnHelp"));
  auto* close = new QPushButton(QStringLiteral("Kapat"), central);
  close->setObjectName(QStringLiteral("btnClose"));

  cardsTree_ = new OptionTreeView(options_.Trees().cards, central);
  movementsTree_ = new OptionTreeView(options_.Trees().movements, central);
  treeStack_ = new QStackedWidget(central);
  treeStack_->addWidget(cardsTree_);
  treeStack_->addWidget(movementsTree_);
  treeStack_->setMinimumWidth(470);

  part_ = new QLabel(central);
  part_->setObjectName(QStringLiteral("lblPart"));
  info_ = new QLabel(central);
  info_->setObjectName(QStringLiteral("lblInfo"));
  totalProgress_ = new QProgressBar(central);
  totalProgress_->setObjectName(QStringLiteral("TotalProgress"));
  currentProgress_ = new QProgressBar(central);
  currentProgress_->setObjectName(QStringLiteral("CurrentProgress"));
  for (QProgressBar* bar : {totalProgress_, currentProgress_}) {
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }

  // Left: the choices; right: the tree in force; below: the progress of a run.
  auto* left = new QVBoxLayout;
  left->addWidget(sourceLabel);
  left->addWidget(oldCompany_);
  left->addSpacing(6);
  left->addWidget(newCompanyLabel_);
  left->addWidget(targetStack_);
  left->addSpacing(6);
  left->addWidget(dateLabel);
  left->addWidget(transferDate_);
  left->addSpacing(6);
  left->addWidget(group);
  auto* filterButtons = new QHBoxLayout;
  filterButtons->addWidget(saveFilter_);
  filterButtons->addWidget(loadFilter_);
  left->addLayout(filterButtons);
  left->addStretch();
  auto* runButtons = new QHBoxLayout;
  runButtons->addWidget(start_);
  runButtons->addWidget(help_);
  runButtons->addWidget(close);
  left->addLayout(runButtons);

  auto* top = new QHBoxLayout;
  top->addLayout(left, 0);
  top->addWidget(treeStack_, 1);

  auto* progress = new QGridLayout;
  progress->addWidget(part_, 0, 0);
  progress->addWidget(info_, 0, 1);
  progress->addWidget(totalProgress_, 1, 0, 1, 2);
  progress->addWidget(currentProgress_, 2, 0, 1, 2);
  progress->setColumnStretch(0, 1);
  progress->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(central);
  layout->addLayout(top, 1);
  layout->addLayout(progress);
  resize(860, 600);

  connect(oldCompany_, &CompanySelector::ValueChanged, this, &TransferWindow::SourceChanged);
  connect(newCompany_, &CompanySelector::ValueChanged, this, &TransferWindow::TargetChanged);
  connect(newFirmaName_, &QLineEdit::textChanged, this, [this](const QString& code) {
    selection_.SetNewCompanyCode(code.toStdString());
    UpdateStartButton();
  });
  connect(transferDate_, &QLineEdit::editingFinished, this, &TransferWindow::TransferDateEdited);

  // Only a user's click sets groups of rows; a change by program (a movement run) does not.
  connect(userSettingsBox_, &QCheckBox::clicked, this,
          [this](bool checked) { options_.ClickUserSettings(checked); });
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
  connect(movementsBox_, &QCheckBox::toggled, this, &TransferWindow::MovementRunChanged);

  for (OptionTreeView* view : {cardsTree_, movementsTree_})
    connect(view, &OptionTreeView::ListChoiceChanged, this,
            [this, view](const OptionNode* row, const QString& text) {
              ListChoiceChanged(view, row, text);
            });

  connect(saveFilter_, &QPushButton::clicked, this, &TransferWindow::SaveFilter);
  connect(loadFilter_, &QPushButton::clicked, this, &TransferWindow::LoadFilter);
  connect(start_, &QPushButton::clicked, this, &TransferWindow::StartTransfer);
  connect(help_, &QPushButton::clicked, this, &TransferWindow::ShowHelp);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
}

bool TransferWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) setWindowTitle(kTransferWindowCaption);
  return QMainWindow::event(event);
}

void TransferWindow::ConnectIntegrationDatabase(const std::string& programPath) {
  try {
    UseIntegrationDatabase(devir::ConnectIntegrationDatabase(programPath, SystemHostEnvironment()));
  } catch (const db::DbError& e) {
    // The database's code alone first, then its message; the window goes on without companies.
    dialogs_.ShowPlainMessage(std::to_string(e.Code()));
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  } catch (const std::exception& e) {
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  }
}

void TransferWindow::UseIntegrationDatabase(devir::IntegrationDatabase database) {
  integration_.emplace(std::move(database));
  ReloadCompanies();
}

void TransferWindow::ReloadCompanies() {
  if (integration_) SetCompanies(integration_->Listed(), integration_->All());
}

void TransferWindow::SetCompanies(CompanyList listed, CompanyList all) {
  listed_ = std::move(listed);
  all_ = std::move(all);
  oldCompany_->SetCompanies(listed_);
  newCompany_->SetCompanies(listed_);
}

OptionTreeView* TransferWindow::ActiveTreeView() const {
  return options_.MovementRun() ? movementsTree_ : cardsTree_;
}

void TransferWindow::SetPart(const QString& text) { part_->setText(text); }
void TransferWindow::SetInfo(const QString& text) { info_->setText(text); }

void TransferWindow::SetTotalProgress(int position, int maximum) {
  totalProgress_->setRange(0, std::max(maximum, 1));
  totalProgress_->setValue(std::clamp(position, 0, totalProgress_->maximum()));
}

void TransferWindow::SetCurrentProgress(int position, int maximum) {
  currentProgress_->setRange(0, std::max(maximum, 1));
  currentProgress_->setValue(std::clamp(position, 0, currentProgress_->maximum()));
}

void TransferWindow::CloseEditors() {
  cardsTree_->CloseEditor();
  movementsTree_->CloseEditor();
}

void TransferWindow::UpdateStartButton() { start_->setEnabled(selection_.StartEnabled()); }

void TransferWindow::SourceChanged(const QString& code) {
  try {
    selection_.SourceChanged(code.toStdString());
  } catch (const std::exception& e) {
    // What the selection does not show itself (reading the period start) ends here.
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  }
  ShowSelection();
}

void TransferWindow::TargetChanged(const QString& code) {
  try {
    selection_.TargetChanged(code.toStdString());
  } catch (const std::exception& e) {
    dialogs_.ShowMessageBox(kErrorCaption, e.what());
  }
  ShowSelection();
}

void TransferWindow::ClearSource() {
  selection_.SourceChanged("");
  ShowSelection();
}

void TransferWindow::ClearTarget() {
  selection_.TargetChanged("");
  ShowSelection();
}

void TransferWindow::ClearNewCompanyCode() { newFirmaName_->clear(); }

void TransferWindow::ShowSelection() {
  oldCompany_->SetValue(ToQString(selection_.Source().selector));
  newCompany_->SetValue(ToQString(selection_.Target().selector));
  transferDate_->setText(FormatDate(selection_.TransferDate()));
  UpdateStartButton();
}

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
  transferDate_->setEnabled(movementRun);
  const std::pair<QCheckBox*, const CheckBoxState*> boxes[] = {
      {userSettingsBox_, &options_.UserSettings()},
      {cardsBox_, &options_.Cards()},
      {balancesBox_, &options_.Balances()}};
  for (const auto& [box, state] : boxes) {
    const QSignalBlocker quiet(box);
    box->setChecked(state->checked);
    box->setEnabled(state->enabled);
  }
  {
    const QSignalBlocker quiet(movementsBox_);
    movementsBox_->setChecked(movementRun);
  }
  ShowSelection();
}

void TransferWindow::TransferDateEdited() {
  if (selection_.SetTransferDateText(transferDate_->text().toStdString(), db::Today()))
    transferDate_->setText(FormatDate(selection_.TransferDate()));
}

void TransferWindow::ListChoiceChanged(OptionTreeView* view, const OptionNode* row,
                                       const QString& text) {
  view->viewport()->update();
  if (NeedsNegativeStockWarning(view->OptionTree(), *row, text.toStdString()))
    dialogs_.ShowMessageBox(kUyariCaption.toStdString(), kNegativeStockWarning);
}

void TransferWindow::RefreshTrees() {
  cardsTree_->RefreshValues();
  movementsTree_->RefreshValues();
}

void TransferWindow::SaveFilter() {
  OptionTreeView* view = ActiveTreeView();
  view->CloseEditor();
  const std::string file =
      dialogs_.AskSaveFilterFile(QCoreApplication::applicationDirPath().toStdString());
  if (file.empty()) return;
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
      dialogs_.AskOpenFilterFile(QCoreApplication::applicationDirPath().toStdString());
  if (file.empty()) return;
  FilterLoad load;
  try {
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
    dialogs_.ShowMessageBox(kUyariCaption.toStdString(),
                            "Filtre dosyasında listede olmayan değerler var:\r\n" +
                                DescribeValuesOutsideLists(outside) +
                                (load.looksLikeUtf8 ? "\r\n" + std::string(kFilterFileLooksUtf8)
                                                    : std::string()));
}

void TransferWindow::ShowHelp() {
  if (!QFileInfo::exists(helpFile_)) {
    dialogs_.ShowMessageBox(
        kUyariCaption.toStdString(),
        "Yardım dosyası bulunamadı:\r\n" + QDir::toNativeSeparators(helpFile_).toStdString());
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile_)))
    dialogs_.ShowMessageBox(
        kUyariCaption.toStdString(),
        "Yardım dosyası açılamadı:\r\n" + QDir::toNativeSeparators(helpFile_).toStdString());
}

void TransferWindow::StartTransfer() {
  CloseEditors();
  if (!start_->isEnabled()) return;
  if (startHandler_) {
    startHandler_(*this);
    return;
  }
  dialogs_.ShowMessageBox(kUyariCaption.toStdString(),
                          "Bu derlemede devir işlemi çalıştırılamıyor: aktarım motoru eklenmedi.");
}

}  // namespace devir::ui
