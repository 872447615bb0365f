// ui_screenshots DIR: pictures of the window for the documentation, taken offscreen from a real
// run. Builds the demo companies (scale 1) in a temporary folder, signs in to the closing year
// and its new period, starts a cards run and takes the window half-way through a table
// (DIR/transfer-window-run.png); then the help page (DIR/help-page.png). Not a test: run it by
// hand after changing the window, look at the pictures, commit them.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <filesystem>

#include "demo/demo.h"
#include "run/run_phases.h"
#include "support/test_db.h"
#include "ui/company_selector.h"
#include "ui/help_window.h"
#include "ui/qt_translations.h"
#include "ui/transfer_window.h"
#include "ui/window_dialogs.h"
#include "ui/window_run.h"

namespace {

using namespace devir;

// Signs in as the demo's administrator; everything else goes to the standard error stream.
class DemoDialogs : public ui::UnattendedDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt&) override {
    return Credentials{demo::kAdmin.name, demo::kAdmin.password};
  }
};

bool Save(QWidget& widget, const QString& file) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (widget.grab().save(file)) {
    std::printf("%s\n", file.toLocal8Bit().constData());
    return true;
  }
  std::fprintf(stderr, "ui_screenshots: cannot write %s\n", file.toLocal8Bit().constData());
  return false;
}

void Pick(ui::CompanySelector* selector, const std::string& code) {
  selector->setEditText(QString::fromStdString(code));
  emit selector->lineEdit()->editingFinished();
}

// Answers the run's modal windows: "Devam" in the warning, closes the others.
void AnswerModals(QTimer& timer) {
  QObject::connect(&timer, &QTimer::timeout, [] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
      if (button->text() == "Devam") {
        button->click();
        return;
      }
    }
    modal->close();
  });
  timer.start(10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_screenshots DIR\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velvik Tembra"));
  ui::InstallQtTranslations();
  const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();

  test::TempDir dir;
  const demo::DemoResult companies = demo::GenerateDemo(demo::DemoOptions(dir.Path().string()));

  DemoDialogs dialogs;
  ui::TransferWindow window(dialogs);
  ui::WindowTransfer transfer(window, dialogs, {});
  window.resize(900, 640);
  window.show();
  window.OpenIntegrationDatabase(companies.integration);
  Pick(window.CbOldCompany(), companies.source.code);
  Pick(window.CbNewCompany(), companies.target.code);
  if (!window.BtnStart()->isEnabled()) {
    std::fprintf(stderr, "ui_screenshots: the demo companies could not be picked\n");
    return 1;
  }

  // Half-way through a table of some size, a few steps into the run.
  bool taken = false, ok = true;
  QObject::connect(window.CurrentProgress(), &QProgressBar::valueChanged, [&](int value) {
    QProgressBar* bar = window.CurrentProgress();
    if (taken || window.TotalProgress()->value() < 4 || bar->maximum() < 60 ||
        value < bar->maximum() / 2 || window.LblPart()->text().isEmpty())
      return;
    taken = true;
    ok = Save(window, out + "/transfer-window-run.png") && ok;
  });
  QTimer modals;
  AnswerModals(modals);
  const auto result = transfer.Start();
  modals.stop();
  if (!taken || !result || result->outcome != RunOutcome::kCompleted) {
    std::fprintf(stderr, "ui_screenshots: the run did not show a table half-way (%s)\n",
                 result ? result->message.c_str() : "not started");
    return 1;
  }

  ui::HelpWindow* help =
      ui::ShowHelpWindow(&window, QStringLiteral(DEVIR_TESTS_DIR "/../src/ui/help/devir.html"));
  help->resize(820, 720);
  ok = Save(*help, out + "/help-page.png") && ok;
  return ok ? 0 : 1;
}
