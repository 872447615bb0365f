// frmDevir, the transfer window: the source and target companies with their sign-in, the
// transfer date, the new company's code, the four check boxes of " Devir Seçenekleri ", the
// two option trees (one visible at a time), the filter files, the start and help buttons and
// the progress of a run. The state behind it lives in the shell and option modules
// (CompanySelection, TransferOptions); this window shows it and forwards the user's actions.
// During a run every control is disabled except the progress area, which stays readable, and
// "İptal" when the run can be stopped.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/mismatch_list.h"
#include "options/transfer_options.h"
#include "shell/company_selection.h"
#include "shell/integration_database.h"
#include "ui/window_dialogs.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QStackedWidget;

namespace devir::ui {

class CompanySelector;
class OptionTreeView;

inline const QString kTransferWindowCaption = QStringLiteral("Firma Devir İşlemi Versiyon 4.0.5");

class TransferWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `dialogs` must outlive the window.
  explicit TransferWindow(WindowDialogs& dialogs, QWidget* parent = nullptr);
  ~TransferWindow() override;

  // Finds and opens the integration database of a program started from `programPath` and lists
  // its companies (OpenIntegrationDatabase).
  void ConnectIntegrationDatabase(const std::string& programPath);
  // Opens the company list `name` and lists its companies. A failure shows one message naming
  // the database looked for and the setting that points to it, with the database's text as
  // detail; the window stays usable without companies.
  void OpenIntegrationDatabase(const std::string& name);
  // Takes `database` as the company list of the window and lists its companies.
  void UseIntegrationDatabase(devir::IntegrationDatabase database);
  // The company lists of both selectors (listed companies, and all for typed codes).
  void SetCompanies(CompanyList listed, CompanyList all);
  // Lists the integration database's companies again (a run registered a new one).
  void ReloadCompanies();
  devir::IntegrationDatabase* IntegrationDatabase() {
    return integration_ ? &*integration_ : nullptr;
  }

  // A failed check of a run clears a choice, so that the user has to make it again.
  void ClearSource();
  void ClearTarget();
  void ClearNewCompanyCode();

  TransferOptions& Options() { return options_; }
  CompanySelection& Selection() { return selection_; }
  // The mismatched-balance list of the last run.
  MismatchList& Mismatches() { return mismatches_; }

  // What the start button runs. Until a handler is set the button says that no transfer can
  // be run from this build.
  using StartTransferHandler = std::function<void(TransferWindow&)>;
  void SetStartTransferHandler(StartTransferHandler handler) { startHandler_ = std::move(handler); }

  // Progress of a run: lblPart, lblInfo, TotalProgress (steps) and CurrentProgress (rows of the
  // current table).
  void SetPart(const QString& text);
  void SetInfo(const QString& text);
  void SetTotalProgress(int position, int maximum);
  void SetCurrentProgress(int position, int maximum);
  // lblTime: the time since the run's start and the estimate of what is left (-1: unknown).
  void SetTimes(int elapsedSeconds, int remainingSeconds);
  // The log of the run that ended last, which "Devir Günlüğü" shows and saves; empty hides it.
  void SetRunLog(const QString& text);
  QString RunLog() const { return runLog_; }
  // Shows the log with "Kaydet"; the file is saved where the user chooses.
  void ShowRunLog();
  void SaveRunLog(const QString& file);

  // A run under way: the controls are disabled and show the wait cursor; the progress area stays
  // enabled, and "İptal" shows when a stop handler is set.
  void SetRunActive(bool active);
  bool RunActive() const { return runActive_; }
  // What "İptal" does during a run: ask the run to stop at its next safe point. Without a
  // handler the button is not shown.
  using StopHandler = std::function<void()>;
  void SetStopHandler(StopHandler handler) { stopHandler_ = std::move(handler); }
  bool CanStopRun() const { return static_cast<bool>(stopHandler_); }
  // "İptal" pressed (or the window closed and the user agreed to stop): the button is disabled
  // and says that the run is stopping.
  void RequestStop();
  // A run ended by an error: lblPart and lblInfo say so until the next run.
  void ShowRunFailed(const QString& message);
  // A run stopped by "İptal" (after its clean-up): lblPart and lblInfo say so until the next run.
  // `targetMade`: the run had a target of its own to leave unfinished (a cards run's, or a
  // movement run's copy once made).
  void ShowRunStopped(bool targetMade = true);

  // Ends open value edits in both trees, storing their values.
  void CloseEditors();
  // The button follows the selection: enabled exactly when a run may start.
  void UpdateStartButton();

  // Filter files of the tree in force.
  void SaveFilter();
  void LoadFilter();
  // The folder a file dialog opens in: the program's folder at first, then the folder of the
  // file last chosen in any of the window's file dialogs.
  QString FileDialogFolder() const { return fileFolder_; }
  void RememberFileDialogFolder(const QString& file);
  // The same folder for dialogs of other windows (the mismatched-balance list), which update it.
  QString* SharedFileDialogFolder() { return &fileFolder_; }
  // The folder of one kind of file ("filter", "report", "mismatch", "log"): where the last file of
  // that kind was chosen, else the folder last used for any.
  QString FolderFor(const QString& kind) const;
  void RememberFolderFor(const QString& kind, const QString& file);

  // What lasts between starts: the last companies, the window's size and each kind of file's
  // folder, read now and written as they change. Without settings nothing is remembered.
  void UseSettings(QSettings* settings);
  // Offers the remembered companies in the selectors (once the company list is there): the
  // code stands in the field, and confirming it signs in as a pick would.
  void OfferRememberedCompanies();

  // The new company's name of a movement run: the source's with the new period's year until
  // the user types another.
  QLineEdit* NewFirmaAdi() const { return newFirmaAdi_; }
  QString NewCompanyName() const;
  // The companies and date the choices are about: "KAYNAK → HEDEF, 01.01.2026"; for a file name
  // "KAYNAK_HEDEF_2026-01-01".
  ListSubject RunListSubject() const;
  QString RunSubjectText() const;
  QString RunSubjectFileName() const;

  // "Yardım": the suite's help file when it is there (HelpFile(), "Yardim/sarvum.hlp" in the
  // program's folder), else the help page (HelpPage(), "Yardim/devir.html") in a help window.
  void ShowHelp();
  QString HelpFile() const { return helpFile_; }
  void SetHelpFile(const QString& file) { helpFile_ = file; }
  QString HelpPage() const { return helpPage_; }
  void SetHelpPage(const QString& file) { helpPage_ = file; }

  // Controls, by their names in the window.
  CompanySelector* CbOldCompany() const { return oldCompany_; }
  CompanySelector* CbNewCompany() const { return newCompany_; }
  QLineEdit* NewFirmaName() const { return newFirmaName_; }
  QLineEdit* DeDevirTarihi() const { return transferDate_; }
  QLabel* LblDateError() const { return dateError_; }  // shown while the date is no date
  QLabel* LblNewCompany() const { return newCompanyLabel_; }
  QCheckBox* CbKullaniciAyar() const { return userSettingsBox_; }
  QCheckBox* CbKartlar() const { return cardsBox_; }
  QCheckBox* CbBakiyeler() const { return balancesBox_; }
  QCheckBox* CbHareketler() const { return movementsBox_; }
  OptionTreeView* FilterTree() const { return cardsTree_; }
  OptionTreeView* HareketFilterTree() const { return movementsTree_; }
  OptionTreeView* ActiveTreeView() const;
  QPushButton* BtnStart() const { return start_; }
  QPushButton* BtnSaveFilter() const { return saveFilter_; }
  QPushButton* BtnLoadFilter() const { return loadFilter_; }
  QPushButton* BtnHelp() const { return help_; }
  QLabel* LblPart() const { return part_; }
  QLabel* LblInfo() const { return info_; }
  QProgressBar* TotalProgress() const { return totalProgress_; }
  QProgressBar* CurrentProgress() const { return currentProgress_; }
  QPushButton* BtnCancel() const { return cancel_; }        // "İptal"
  QPushButton* BtnRunLog() const { return runLogButton_; }  // "Devir Günlüğü"
  QLabel* LblTime() const { return time_; }
  QWidget* Controls() const { return controls_; }  // what a run disables
  QWidget* ProgressArea() const { return progressArea_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  // The left column: companies, date, the option boxes, the filter and run buttons.
  QLayout* BuildChoices();
  void BuildProgressArea(QWidget* central);
  void SetKeyboardOrder();
  void ConnectControls();
  void SourceChanged(const QString& code);
  void TargetChanged(const QString& code);
  void MovementRunChanged(bool movementRun);
  void TransferDateTyped(const QString& text);
  void TransferDateEdited();
  void ShowDateState();
  void ShowDefaultNewCompanyName();
  void ShowSelectionError(std::string_view database, const std::string& path,
                          const std::exception& error);
  void ListChoiceChanged(OptionTreeView* view, const OptionNode* row, const QString& text);
  void StartTransfer();
  // Mirrors the selection and the options on the controls.
  void ShowSelection();
  void ShowRunKind();
  void RefreshTrees();

  WindowDialogs& dialogs_;
  std::optional<devir::IntegrationDatabase> integration_;
  CompanyList listed_;
  CompanyList all_;
  CompanySelection selection_;
  TransferOptions options_;
  MismatchList mismatches_;
  StartTransferHandler startHandler_;
  StopHandler stopHandler_;
  bool runActive_ = false;
  QString helpFile_;
  QString helpPage_;
  QString fileFolder_;
  std::map<QString, QString> kindFolders_;
  QSettings* settings_ = nullptr;
  QString runLog_;
  bool nameTyped_ = false;  // the user gave the new company's name

  CompanySelector* oldCompany_ = nullptr;
  CompanySelector* newCompany_ = nullptr;
  QLineEdit* newFirmaName_ = nullptr;
  QLabel* newFirmaAdiLabel_ = nullptr;
  QLineEdit* newFirmaAdi_ = nullptr;
  QLineEdit* transferDate_ = nullptr;
  QLabel* dateError_ = nullptr;
  QLabel* newCompanyLabel_ = nullptr;
  QStackedWidget* targetStack_ = nullptr;
  QCheckBox* userSettingsBox_ = nullptr;
  QCheckBox* cardsBox_ = nullptr;
  QCheckBox* balancesBox_ = nullptr;
  QCheckBox* movementsBox_ = nullptr;
  QStackedWidget* treeStack_ = nullptr;
  OptionTreeView* cardsTree_ = nullptr;
  OptionTreeView* movementsTree_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* saveFilter_ = nullptr;
  QPushButton* loadFilter_ = nullptr;
  QPushButton* help_ = nullptr;
  QPushButton* close_ = nullptr;
  QLabel* part_ = nullptr;
  QLabel* info_ = nullptr;
  QProgressBar* totalProgress_ = nullptr;
  QProgressBar* currentProgress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* runLogButton_ = nullptr;
  QLabel* time_ = nullptr;
  QWidget* controls_ = nullptr;
  QWidget* progressArea_ = nullptr;
};

// A date as the window shows it: "01.03.2026".
QString FormatDate(const db::Date& date);

}  // namespace devir::ui
