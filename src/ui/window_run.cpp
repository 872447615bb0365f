/*
 * Connects the transfer window to one TransferRunner. WindowRunFrontEnd answers the runner's
 * questions and end-of-run windows through the window and the dialogs object. WindowTransfer owns
 * the progress reporter, that front end and the runner, hooks Start onto the start button and
 * watches the window's close events. A run goes from Start, which builds the request and its
 * summary, into runner_.StartTransfer, which reports through progress_ and calls back into
 * frontEnd_. running_ and closeAfterRun_ are the state that Start and the close filter share.
 */
#include "ui/window_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include "engine/run_messages.h"
#include "engine/run_stop.h"
#include "run/run_summary.h"
#include "shell/turkish_upper.h"
#include "ui/message_box.h"
#include "ui/mismatch_window.h"
#include "ui/report_window.h"
#include "ui/transfer_dialogs.h"
#include "ui/transfer_window.h"
#include "ui/window_dialogs.h"

namespace devir::ui {

WindowRunFrontEnd::WindowRunFrontEnd(TransferWindow& window, WindowDialogs& dialogs)
    : window_(window), dialogs_(dialogs) {}

WindowRunFrontEnd::~WindowRunFrontEnd() = default;

// The lines come from summary_ as last set by SetSummary; Start sets them before every run, so the
// warning describes the run that is about to start.
bool WindowRunFrontEnd::ConfirmWarning() {
  QStringList summary;
  for (const std::string& line : summary_) summary << ToQString(line);
  return ConfirmTransferWarning(&window_, summary);
}

void WindowRunFrontEnd::ClearSourceSelection() { window_.ClearSource(); }
void WindowRunFrontEnd::ClearTargetSelection() { window_.ClearTarget(); }
void WindowRunFrontEnd::ClearNewCompanyCode() { window_.ClearNewCompanyCode(); }
void WindowRunFrontEnd::CompanyListChanged() { window_.ReloadCompanies(); }

void WindowRunFrontEnd::SetRunActive(bool active) { window_.SetRunActive(active); }

// The mismatch window may change `folder` through the pointer. Only a changed folder is
// remembered, stored as the folder joined with a file name "-"; for example "/data/x" is stored as
// "/data/x/-".
void WindowRunFrontEnd::ShowMismatchList(MismatchList& list) {
  QString folder = window_.FolderFor(QStringLiteral("mismatch"));
  const QString before = folder;
  ShowMismatchWindow(&window_, list, &folder);
  if (folder != before)
    window_.RememberFolderFor(QStringLiteral("mismatch"),
                              QDir(folder).filePath(QStringLiteral("-")));
}

void WindowRunFrontEnd::ShowReport(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << ToQString(line);
  ShowTransferReport(&window_, text, window_.RunSubjectText());
}

bool WindowRunFrontEnd::AskMaintenance(std::string_view question) {
  return AskYesNo(&window_, ToQString(run_text::kWarningCaption), ToQString(question));
}

// Pending events are processed first, so a close that the window accepted in the meantime makes
// isVisible false and ends the wait.
bool WindowRunFrontEnd::KeepWaiting() {
  QCoreApplication::processEvents();
  return window_.isVisible();
}

void WindowRunFrontEnd::ShowStopped(std::string_view message) {
  // A stopped movement run registers nothing and removes its copy.
  window_.ShowRunStopped(!window_.Options().MovementRun());
  // The window's texts are updated before the modal box opens, so they already show the stopped
  // state while the box is up.
  dialogs_.ShowMessageBox(run_text::kWarningCaption, message);
}

void WindowRunFrontEnd::ShowError(std::string_view message) {
  // As in ShowStopped, the window is updated before the error box opens; the box carries the run's
  // message as its detail.
  window_.ShowRunFailed(ToQString(message));
  dialogs_.ShowErrorBox(run_text::kErrorCaption, kRunFailedText, message);
}

// The check runs under a wait cursor, and the cursor is restored on both the normal path and the
// exception path so the override stack stays balanced. Only std::exception is caught. When the
// check throws, `findings` stays empty and `problem` holds "yapılamadı: " followed by the
// exception's text.
std::vector<std::string> WindowRunSummary(TransferWindow& window, const TransferRequest& request) {
  std::optional<int> findings;
  std::string problem;
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    findings = static_cast<int>(RunWindowCheck(window).findings.size());
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    problem = std::string("yapılamadı: ") + e.what();
  }
  // Where the run will put the new company: beside the source, named in ASCII.
  std::string file;
  // Only a movement run gets a file path; for a card run `file` stays empty. Example: source
  // "/d/ABC.fdb" with code " yeni " gives "/d/", then TurkishToAscii of the trimmed "yeni", then
  // ".fdb".
  if (request.options.MovementRun()) {
    const std::filesystem::path source(request.sourcePath);
    file =
        (source.parent_path() /
         (TurkishToAscii(QString::fromStdString(request.newCompanyCode).trimmed().toStdString()) +
          source.extension().string()))
            .string();
  }
  return RunSummaryLines(request, file, findings, problem);
}

WindowTransfer::WindowTransfer(TransferWindow& window, WindowDialogs& dialogs,
                               std::filesystem::path programFolder, RunPhases phases)
    : window_(window),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      progress_(window, dialogs),
      frontEnd_(window, dialogs),
      runner_(progress_, frontEnd_, std::move(phases)) {
  // The runner writes its mismatches into the window's own list, and the start button calls Start.
  // The stop handler calls RequestRunStop. Installing this object as an event filter lets
  // eventFilter see the window's close events.
  runner_.UseMismatchList(window_.Mismatches());
  window_.SetStartTransferHandler([this](TransferWindow&) { Start(); });
  SetStopRequest([] { RequestRunStop(); });
  window_.installEventFilter(this);
}

WindowTransfer::~WindowTransfer() {
  // Removes the constructor's hooks, so the window no longer calls handlers or a filter that point
  // at this destroyed object.
  window_.removeEventFilter(this);
  window_.SetStartTransferHandler(nullptr);
  window_.SetStopHandler(nullptr);
}

std::optional<RunResult> WindowTransfer::Start() {
  // Start gives std::nullopt without running in three cases: a run is already under way, the
  // integration database is missing, or the selection would not enable the start button.
  if (running_) return std::nullopt;
  IntegrationDatabase* integration = window_.IntegrationDatabase();
  if (integration == nullptr) {
    dialogs_.ShowMessageBox(run_text::kErrorCaption,
                            "Firma listesinin veri tabanına bağlanılamadı; devir başlatılamıyor.");
    return std::nullopt;
  }
  // What the button allows and nothing else: a date that is no date never reaches a run.
  if (!window_.Selection().StartEnabled()) return std::nullopt;
  TransferRequest request =
      MakeTransferRequest(window_.Selection(), window_.Options(), programFolder_);
  if (request.options.MovementRun())
    request.newCompanyName = window_.NewCompanyName().toStdString();
  frontEnd_.SetSummary(WindowRunSummary(window_, request));
  ClearRunStop();  // a request of the run before is no request of this one

  // No control may react while the checks run (a movement run copies a whole file meanwhile);
  // the run enables the controls when it stops being active, and this at the latest.
  struct Running {
    WindowTransfer& self;
    // The guard's destructor runs on every way out of Start after this point, exceptions included.
    // It sets the front end idle, which enables the window again, and clears running_.
    // closeAfterRun_ is reset here so that a stop-and-close agreed during an earlier run does not
    // close the window after this one.
    explicit Running(WindowTransfer& s) : self(s) {
      self.running_ = true;
      self.closeAfterRun_ = false;
      self.window_.SetRunActive(true);
    }
    ~Running() {
      self.frontEnd_.SetRunActive(false);
      self.running_ = false;
    }
  } running(*this);
  RunResult result = runner_.StartTransfer(request, *integration);
  // A run that began keeps its log; one refused or given up before the start leaves the last.
  if (result.outcome != RunOutcome::kRefused && result.outcome != RunOutcome::kCancelled)
    window_.SetRunLog(ToQString(RunLogText(frontEnd_.Summary(), result)));
  // The user agreed to stop and close: the clean-up is done now.
  if (closeAfterRun_) QTimer::singleShot(0, &window_, &QWidget::close);
  return result;
}

void WindowTransfer::SetStopRequest(std::function<void()> request) {
  window_.SetStopHandler(std::move(request));
}

bool WindowTransfer::eventFilter(QObject* watched, QEvent* event) {
  // A close is held back only when it targets this window, Start is inside a run and the window
  // still reports the run active. The event is then ignored and swallowed.
  if (watched == &window_ && event->type() == QEvent::Close && running_ && window_.RunActive()) {
    event->ignore();
    // When the run cannot be stopped, the user only gets the explanation, and the window stays
    // open.
    if (!window_.CanStopRun()) {
      dialogs_.ShowMessageBox(run_text::kWarningCaption, kCloseWaitsForRun);
    } else if (!closeAfterRun_ && dialogs_.AskYesNo(run_text::kWarningCaption, kCloseAsksToStop)) {
      closeAfterRun_ = true;
      window_.RequestStop();
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace devir::ui
