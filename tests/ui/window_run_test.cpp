// The start button running real transfers between small company databases: a completed cards
// run with its progress and the maintenance question, "Vazgeç" in the warning, a check that
// clears the target, an error in the middle of a run, and a mismatched balance a phase records.
// The run's modal windows are answered as a user would, by their buttons.
#include "ui/window_run.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "cards/mandatory_cards.h"
#include "engine/mismatch_list.h"
#include "engine/run_messages.h"
#include "engine/run_stop.h"
#include "engine/transfer_context.h"
#include "run/run_phases.h"
#include "shell/suite_cipher.h"
#include "support/run_fixture.h"
#include "ui/company_selector.h"
#include "ui/mismatch_window.h"
#include "ui/transfer_dialogs.h"
#include "ui/transfer_window.h"
#include "ui/turkish_key_filter.h"
#include "ui_test_support.h"

// Window names in failure messages as text.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace devir::ui {
namespace {

namespace fs = std::filesystem;

// Answers the modal windows that open while it lives, in order, by a button's text, and notes
// each window by its object name (or its caption when it has none). A window nobody expected
// is closed and noted with a "!" in front, so that a test cannot hang on it.
class ModalAnswers : public QObject {
 public:
  using Look = std::function<void(QWidget*)>;  // looks at the window before it is answered

  ModalAnswers() {
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(5);
  }
  void Answer(const QString& button, Look look = {}) {
    answers_.push_back({button, std::move(look)});
  }
  // Answers every window of that object name whenever it shows, apart from the queue; it is not
  // noted in `seen`.
  void AnswerAlways(const QString& name, const QString& button, Look look = {}) {
    always_[name] = {button, std::move(look)};
  }

  std::vector<QString> seen;

 private:
  struct Pending {
    QString button;
    Look look;
  };

  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered_) return;
    answered_ = modal;
    const QString name = modal->objectName().isEmpty() ? modal->windowTitle() : modal->objectName();
    if (auto always = always_.find(name); always != always_.end()) {
      Click(modal, always->second);
      return;
    }
    if (answers_.empty()) {
      seen.push_back("!" + name);
      modal->close();
      return;
    }
    Pending next = std::move(answers_.front());
    answers_.pop_front();
    seen.push_back(name);
    if (!Click(modal, next)) seen.back() += " (no button " + next.button + ")";
  }

  static bool Click(QWidget* modal, const Pending& answer) {
    if (answer.look) answer.look(modal);
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
      if (button->text().remove('&') == answer.button) {
        button->click();
        return true;
      }
    }
    modal->close();
    return false;
  }

  QTimer timer_;
  QPointer<QWidget> answered_;
  std::deque<Pending> answers_;
  std::map<QString, Pending> always_;
};

class WindowRunTest : public devir::test::SmallCompanies {
 protected:
  void SetUp() override {
    SmallCompanies::SetUp();
    test::TestApplication();
    window_ = std::make_unique<TransferWindow>(dialogs_);
    window_->UseIntegrationDatabase(IntegrationDatabase::Connect(integration));
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    fs::create_directories(programFolder_);
  }

  // The start button runs `phases`; both companies picked and signed in to for a cards run.
  void PrepareCardsRun(RunPhases phases = StandardRunPhases()) {
    transfer_ = std::make_unique<WindowTransfer>(*window_, dialogs_, programFolder_, phases);
    // Each bar's value while the run is active, to tell where the run left them.
    for (QProgressBar* bar : {window_->TotalProgress(), window_->CurrentProgress()})
      QObject::connect(bar, &QProgressBar::valueChanged, [this, bar](int value) {
        if (window_->RunActive()) lastWhileRunning_[bar] = value;
      });
    Pick(window_->CbOldCompany(), "KAYNAK");
    Pick(window_->CbNewCompany(), "HEDEF");
    ASSERT_TRUE(window_->BtnStart()->isEnabled()) << dialogs_.messages.size();
  }

  void Pick(CompanySelector* selector, const QString& code) {
    dialogs_.credentials.push_back(Credentials{devir::test::kUser, devir::test::kPassword});
    selector->setEditText(code);
    emit selector->lineEdit()->editingFinished();
  }

  // What every run must leave behind, whatever happened.
  void ExpectWindowAndTargetRestored() {
    EXPECT_TRUE(window_->isEnabled());
    EXPECT_TRUE(window_->Controls()->isEnabled());
    EXPECT_FALSE(window_->RunActive());
    EXPECT_FALSE(window_->BtnCancel()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_NE(window_->Controls()->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(devir::test::HasRelation(target, "LINKTABLE"));
    EXPECT_TRUE(devir::test::ForcedWritesOn(target));
    EXPECT_EQ(devir::test::InactiveTriggerCount(target), 0);
  }
  // A completed run leaves both bars at their end; any other end leaves them empty.
  void ExpectBarsFull() {
    for (QProgressBar* bar : {window_->TotalProgress(), window_->CurrentProgress()}) {
      EXPECT_EQ(bar->value(), bar->maximum()) << bar->objectName().toStdString();
      EXPECT_TRUE(bar->isTextVisible()) << bar->objectName().toStdString();
    }
    EXPECT_GT(window_->TotalProgress()->maximum(), 1);
  }
  void ExpectBarsEmpty() {
    EXPECT_EQ(window_->TotalProgress()->value(), 0);
    EXPECT_EQ(window_->CurrentProgress()->value(), 0);
  }
  // A run that did not complete leaves the bars where it was.
  void ExpectBarsWhereTheRunLeftThem() {
    for (QProgressBar* bar : {window_->TotalProgress(), window_->CurrentProgress()})
      EXPECT_EQ(bar->value(), lastWhileRunning_[bar]) << bar->objectName().toStdString();
  }

  std::map<QProgressBar*, int> lastWhileRunning_;

  fs::path programFolder_ = dir.Path() / "program";
  test::RecordingDialogs dialogs_;
  std::unique_ptr<TransferWindow> window_;
  std::unique_ptr<WindowTransfer> transfer_;
};

TEST_F(WindowRunTest, CardsRunCompletesWithTheWindowDisabledAndPaintedMeanwhile) {
  // The maintenance program of the program's folder notes its arguments.
  const fs::path program = programFolder_ / "Bakim.Exe";
  std::ofstream(program) << "#!/bin/sh\necho \"$1|$2|$3\" > ran.txt\n";
  fs::permissions(program, fs::perms::owner_all);
  devir::test::Execute(source, {"INSERT INTO CARI (ID, KOD) VALUES (5, 'C5')"});
  PrepareCardsRun();

  // What the bars show while the run goes on, and whether the window gets its events then.
  int totalMaximumSeen = 0, currentMaximumSeen = 0, positionsWhileControlsEnabled = 0;
  QObject::connect(window_->TotalProgress(), &QProgressBar::valueChanged, [&](int value) {
    totalMaximumSeen = std::max(totalMaximumSeen, value);
    if (value > 0 && window_->Controls()->isEnabled()) ++positionsWhileControlsEnabled;
  });
  QObject::connect(window_->CurrentProgress(), &QProgressBar::valueChanged,
                   [&](int value) { currentMaximumSeen = std::max(currentMaximumSeen, value); });
  int eventsWhileRunning = 0, progressUnreadable = 0;
  bool closedWhileRunning = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (!window_->Controls()->isEnabled() && QApplication::activeModalWidget() == nullptr &&
        window_->TotalProgress()->value() > 0) {
      // The progress stays readable: its labels and bars are not greyed out with the rest.
      for (QWidget* w :
           std::initializer_list<QWidget*>{window_->LblPart(), window_->LblInfo(),
                                           window_->TotalProgress(), window_->CurrentProgress()})
        if (!w->isEnabled()) ++progressUnreadable;
      if (window_->Controls()->cursor().shape() != Qt::WaitCursor) ++progressUnreadable;
      if (++eventsWhileRunning == 1) closedWhileRunning = window_->close();
    }
  });
  sampler.start(0);

  // The overall bar's total, fixed from the start.
  std::set<int> totalMaxima;
  QObject::connect(window_->TotalProgress(), &QProgressBar::valueChanged, [&](int) {
    if (window_->TotalProgress()->maximum() > 1)
      totalMaxima.insert(window_->TotalProgress()->maximum());
  });

  ModalAnswers answers;
  // The warning says what is about to happen.
  QString summary;
  answers.Answer("Devam", [&](QWidget* dialog) {
    auto* warning = static_cast<WarningDialog*>(dialog);
    if (warning->Summary() != nullptr) summary = warning->Summary()->toPlainText();
  });
  // Steps not built yet are reported; the report names nothing else.
  QString report;
  answers.AnswerAlways("frmReport", "Kapat", [&](QWidget* dialog) {
    report = static_cast<ReportDialog*>(dialog)->Memo()->toPlainText();
  });
  QString question;
  answers.Answer("Evet", [&](QWidget* box) {
    question = static_cast<QMessageBox*>(box)->text();
    EXPECT_EQ(static_cast<QMessageBox*>(box)->icon(), QMessageBox::Question);
  });
  window_->BtnStart()->click();
  sampler.stop();

  EXPECT_EQ(answers.seen, (std::vector<QString>{"frmWarning", "Uyarı"}));
  EXPECT_TRUE(devir::test::OnlyStepsNotBuilt(report.toStdString())) << report.toStdString();
  EXPECT_EQ(question,
            "Devir işlemi tamamlandı!\nSilinen kayıtların temizlenmesi için dosya "
            "bakımı yapılsın mı?");
  // Closing during the run was refused with the reason and the offer to stop ("Hayır": the run
  // went on); the opening voucher finds no balance in the empty source's trial balance and says
  // so.
  EXPECT_EQ(dialogs_.messages,
            (std::vector<test::Message>{{"Uyarı", std::string(kCloseAsksToStop)},
                                        {"", "Mizanda bakiyesi olan uygun kayıt bulunamadı!"}}));
  EXPECT_TRUE(window_->LblPart()->text().startsWith("Tamamlandı!  Süre "))
      << window_->LblPart()->text().toStdString();
  EXPECT_EQ(totalMaxima.size(), 1u);
  EXPECT_EQ(*totalMaxima.begin(), window_->TotalProgress()->maximum());
  EXPECT_TRUE(window_->LblTime()->text().startsWith("Geçen süre: "))
      << window_->LblTime()->text().toStdString();
  const QString date = FormatDate(window_->Selection().TransferDate());
  for (const QString& line :
       {QStringLiteral("Devir yapılacak firma: KAYNAK"), QStringLiteral("→ HEDEF"),
        QStringLiteral("Devir türü: Kart/bakiye devri"), QStringLiteral("Devir tarihi: ") + date,
        QStringLiteral("Seçenekler: varsayılan değerlerinde"), QStringLiteral(" bulgu")})
    EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\n" << summary.toStdString();
  // The result: duration, rows per family, the report; kept as the user chooses.
  ASSERT_TRUE(window_->BtnRunLog()->isVisible());
  const QString log = window_->RunLog();
  for (const QString& part :
       {summary, QStringLiteral("Sonuç: Tamamlandı\nSüre: "),
        QStringLiteral("Aktarılan kayıtlar:\n"), QStringLiteral("(CARI): 1\n"),
        QStringLiteral("Devir Raporu:\n") + report})
    EXPECT_TRUE(log.contains(part)) << part.toStdString() << "\n" << log.toStdString();
  const fs::path saved = dir.Path() / "gunluk.txt";
  window_->SaveRunLog(QString::fromStdString(saved.string()));
  std::ifstream in(saved);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), log.toStdString());
  EXPECT_EQ(window_->LblInfo()->text(), ". . .");
  EXPECT_GT(totalMaximumSeen, 1);
  EXPECT_GT(currentMaximumSeen, 0);
  EXPECT_EQ(positionsWhileControlsEnabled, 0);
  EXPECT_GT(eventsWhileRunning, 0);
  EXPECT_EQ(progressUnreadable, 0);
  EXPECT_FALSE(closedWhileRunning);
  EXPECT_TRUE(window_->isVisible());
  ExpectWindowAndTargetRestored();
  ExpectBarsFull();
  EXPECT_EQ(window_->TotalProgress()->text(),
            QStringLiteral("Adım %1 / %1").arg(window_->TotalProgress()->maximum()));
  EXPECT_EQ(devir::test::Query(target, "SELECT DEVIR FROM GDBINFO").AsString(), "1000=1\r\n");
  std::string ran;
  std::getline(std::ifstream(programFolder_ / "ran.txt"), ran);
  EXPECT_EQ(ran, "HEDEF|DEVIR|SIFRE");
  // The choices stay for another run.
  EXPECT_TRUE(window_->BtnStart()->isEnabled());
  EXPECT_FALSE(transfer_->Running());
}

TEST_F(WindowRunTest, GivingUpAtTheWarningLeavesTheTargetAsItWas) {
  PrepareCardsRun();
  ModalAnswers answers;
  answers.Answer("Vazgeç");
  window_->BtnStart()->click();

  EXPECT_EQ(answers.seen, std::vector<QString>{"frmWarning"});
  EXPECT_EQ(dialogs_.messages, std::vector<test::Message>{});
  ExpectWindowAndTargetRestored();
  ExpectBarsEmpty();
  EXPECT_EQ(window_->LblPart()->text(), "");
  EXPECT_TRUE(window_->BtnStart()->isEnabled());
}

TEST_F(WindowRunTest, RefusedTargetIsClearedInItsSelector) {
  PrepareCardsRun();
  devir::test::Execute(target, {"UPDATE GDBINFO SET VERSIYON = '4.0.4'"});
  ModalAnswers answers;
  window_->BtnStart()->click();

  EXPECT_EQ(answers.seen, std::vector<QString>{});
  EXPECT_EQ(dialogs_.messages,
            (std::vector<test::Message>{{"Hata", std::string(run_text::kWrongVersion)}}));
  EXPECT_EQ(window_->CbNewCompany()->Value(), "");
  EXPECT_EQ(window_->CbOldCompany()->Value(), "KAYNAK");
  EXPECT_FALSE(window_->Selection().Target().ready);
  EXPECT_FALSE(window_->BtnStart()->isEnabled());
  EXPECT_TRUE(window_->isEnabled());
}

TEST_F(WindowRunTest, ErrorMidRunShowsTheReportAndTheErrorAndEnablesTheWindow) {
  RunPhases phases = StandardRunPhases();
  phases.cards = [](TransferContext& ctx) {
    MandatoryCards(ctx);
    ctx.Out.ReportLines.push_back("KASA tanımları aktarılamadı!");
    ctx.New.Transaction().Execute("UPDATE NO_SUCH_TABLE SET X = 1");
  };
  PrepareCardsRun(phases);
  ModalAnswers answers;
  answers.Answer("Devam");
  QString report;
  answers.Answer("Kapat", [&](QWidget* dialog) {
    report = static_cast<ReportDialog*>(dialog)->Memo()->toPlainText();
  });
  window_->BtnStart()->click();

  EXPECT_EQ(answers.seen, (std::vector<QString>{"frmWarning", "frmReport"}));
  EXPECT_EQ(report, "KASA tanımları aktarılamadı!");
  // One box: what ended, with the database's text as detail.
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].caption, "Hata");
  EXPECT_EQ(dialogs_.messages[0].text, kRunFailedText);
  EXPECT_NE(dialogs_.messages[0].detail.find("NO_SUCH_TABLE"), std::string::npos)
      << dialogs_.messages[0].detail;
  // The end stays readable in the progress area.
  EXPECT_TRUE(window_->LblPart()->text().startsWith("Devir işlemi hata ile sona erdi!"))
      << window_->LblPart()->text().toStdString();
  EXPECT_TRUE(window_->LblInfo()->text().contains("NO_SUCH_TABLE"));
  ExpectWindowAndTargetRestored();
  ExpectBarsWhereTheRunLeftThem();
  EXPECT_EQ(devir::test::InactiveTriggerCount(source), 0);
}

TEST_F(WindowRunTest, MismatchedBalanceOfAPhaseReachesTheWindowsList) {
  devir::test::Execute(source,
                       {"INSERT INTO DOVIZ (ID, SEMBOL, ADI) VALUES (901, 'USD', 'Dolar')",
                        "INSERT INTO CARI (ID, KOD, ADI) VALUES (11, 'C-001', 'Işık Ltd')"});
  RunPhases phases = StandardRunPhases();
  phases.cards = [](TransferContext& ctx) {
    AddMismatchRow(ctx, kMismatchCari, 11, 12.5, 1234.5, 40, 1, 901);
    AddMismatchRow(ctx, kMismatchCari, 999, 1, 1, 1, 0, 901);  // no such card: nothing added
  };
  PrepareCardsRun(phases);
  ModalAnswers answers;
  answers.Answer("Devam");
  int gridRows = -1;
  const std::string csv = dir.File("Devir_Bakiye.CSV");
  answers.Answer("Kapat", [&](QWidget* window) {
    gridRows = static_cast<MismatchWindow*>(window)->Grid()->model()->rowCount();
    static_cast<MismatchWindow*>(window)->SaveCsv(QString::fromStdString(csv));
  });
  window_->BtnStart()->click();

  EXPECT_EQ(answers.seen, (std::vector<QString>{"frmWarning", "frmUyumsuz"}));
  EXPECT_EQ(gridRows, 1);
  ASSERT_EQ(window_->Mismatches().size(), 1u);
  const MismatchRow& row = window_->Mismatches().Rows()[0];
  EXPECT_EQ(row.kod, "C-001");
  EXPECT_EQ(row.ad, "Işık Ltd");
  EXPECT_EQ(row.Doviz, "USD");
  EXPECT_EQ(row.idb, 13);  // the source's decimals: none
  EXPECT_EQ(row.tipi, "ALACAK");
  // The saved list names the run's companies and date on its row.
  std::ostringstream saved;
  saved << std::ifstream(csv, std::ios::binary).rdbuf();
  EXPECT_TRUE(saved.str().ends_with(";ALACAK;USD;KAYNAK;HEDEF;01.01.2026\r\n")) << saved.str();
  ExpectWindowAndTargetRestored();
  ExpectBarsFull();

  // The next run starts with an empty list.
  RunPhases quiet = StandardRunPhases();
  quiet.cards = [](TransferContext&) {};
  transfer_.reset();
  transfer_ = std::make_unique<WindowTransfer>(*window_, dialogs_, programFolder_, quiet);
  answers.Answer("Devam");
  window_->BtnStart()->click();
  EXPECT_EQ(answers.seen.back(), "frmWarning");
  EXPECT_TRUE(window_->Mismatches().empty());
}

// An invalid or incomplete transfer date of a movement run keeps the start button disabled and
// nothing is copied or registered, whatever presses the button.
TEST_F(WindowRunTest, InvalidDateKeepsTheStartButtonDisabledAndCreatesNothing) {
  transfer_ = std::make_unique<WindowTransfer>(*window_, dialogs_, programFolder_);
  Pick(window_->CbOldCompany(), "KAYNAK");
  window_->CbHareketler()->click();
  QTest::keyClicks(window_->NewFirmaName(), "YENI");
  ASSERT_TRUE(window_->BtnStart()->isEnabled());

  ModalAnswers answers;
  for (const char* typed : {"31.02.2026", "15.13.2026", "1.1.26", "01.01."}) {
    SCOPED_TRACE(typed);
    window_->DeDevirTarihi()->selectAll();
    QTest::keyClicks(window_->DeDevirTarihi(), typed);
    emit window_->DeDevirTarihi()->editingFinished();
    EXPECT_EQ(window_->DeDevirTarihi()->text(), typed);
    EXPECT_TRUE(window_->LblDateError()->isVisible());
    EXPECT_FALSE(window_->BtnStart()->isEnabled());
    window_->BtnStart()->click();
    EXPECT_FALSE(transfer_->Start().has_value());
  }
  EXPECT_EQ(answers.seen, std::vector<QString>{});
  EXPECT_EQ(dialogs_.messages, std::vector<test::Message>{});
  EXPECT_FALSE(fs::exists(dir.File("YENI.fdb")));
  EXPECT_EQ(
      devir::test::Query(integration, "SELECT COUNT(*) FROM FIRMA WHERE KOD = 'YENI'").AsInt(), 0);

  window_->DeDevirTarihi()->selectAll();
  QTest::keyClicks(window_->DeDevirTarihi(), "15.01.2026");
  emit window_->DeDevirTarihi()->editingFinished();
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.01.2026");
  EXPECT_FALSE(window_->LblDateError()->isVisible());
  EXPECT_TRUE(window_->BtnStart()->isEnabled());
}

// A movement run as a user types it: the code "yeni2026" becomes "YENİ2026" in the field, the
// start summary names its file in ASCII letters, and the run registers the company under its
// code and the name typed, in the company list of the integration database and in the window's.
TEST_F(WindowRunTest, MovementRunRegistersTheNamedCompanyUnderItsAsciiFile) {
  TurkishUpperCaseFilter* filter = TurkishUpperCaseFilter::Install();
  transfer_ = std::make_unique<WindowTransfer>(*window_, dialogs_, programFolder_);
  Pick(window_->CbOldCompany(), "KAYNAK");
  window_->CbHareketler()->click();
  test::TypeText(window_->NewFirmaName(), "yeni2026");
  window_->NewFirmaAdi()->selectAll();
  test::TypeText(window_->NewFirmaAdi(), "yeni dönem a.ş.");
  delete filter;
  const QString code = QStringLiteral("YENİ2026"), name = QStringLiteral("YENİ DÖNEM A.Ş.");
  ASSERT_EQ(window_->NewFirmaName()->text(), code);
  ASSERT_EQ(window_->NewFirmaAdi()->text(), name);
  ASSERT_TRUE(window_->BtnStart()->isEnabled());

  ModalAnswers answers;
  QString summary;
  answers.Answer("Devam", [&](QWidget* dialog) {
    auto* warning = static_cast<WarningDialog*>(dialog);
    if (warning->Summary() != nullptr) summary = warning->Summary()->toPlainText();
  });
  answers.AnswerAlways("frmReport", "Kapat");
  answers.AnswerAlways("Uyarı", "Hayır");  // no maintenance program afterwards
  window_->BtnStart()->click();

  ASSERT_FALSE(answers.seen.empty());
  EXPECT_EQ(answers.seen.front(), "frmWarning");
  const fs::path file = fs::path(source).parent_path() / "YENI2026.fdb";
  EXPECT_TRUE(summary.contains("→ yeni firma " + code + " (" + name + "), dosya " +
                               QString::fromStdString(file.string())))
      << summary.toStdString();
  const qsizetype at = summary.indexOf(", dosya ");
  ASSERT_GE(at, 0) << summary.toStdString();
  const QString shown = summary.mid(at + 8, summary.indexOf('\n', at) - at - 8);
  for (const QChar c : shown) EXPECT_LT(c.unicode(), 0x80) << shown.toStdString();

  EXPECT_TRUE(window_->LblPart()->text().startsWith("Tamamlandı!"))
      << window_->LblPart()->text().toStdString() << "\n"
      << window_->RunLog().toStdString();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(fs::exists(fs::path(source).parent_path() / "YENİ2026.fdb"));
  EXPECT_FALSE(fs::exists(file.string() + ".partial"));
  // The company list of the integration database holds it: its code, the name typed, the date
  // and the ASCII file.
  EXPECT_EQ(devir::test::Query(integration, "SELECT COUNT(*) FROM FIRMA WHERE ID > 3").AsInt(), 1);
  EXPECT_EQ(devir::test::Query(integration, "SELECT KOD FROM FIRMA WHERE ID > 3").AsString(),
            code.toStdString());
  EXPECT_EQ(devir::test::Query(integration, "SELECT ADI FROM FIRMA WHERE ID > 3").AsString(),
            name.toStdString());
  EXPECT_EQ(devir::test::Query(integration, "SELECT DEVIRTARIHI FROM FIRMA WHERE ID > 3").Display(),
            (db::Date{2026, 1, 1}).ToString());
  EXPECT_EQ(DecodeStoredPath(
                devir::test::Query(integration, "SELECT PATH FROM FIRMA WHERE ID > 3").AsString()),
            file.string());
  // So does the window's list of companies to pick.
  QStringList codes;
  const QAbstractItemModel* listed = window_->CbNewCompany()->model();
  for (int row = 0; row < listed->rowCount(); ++row)
    codes << listed->index(row, 0).data().toString();
  EXPECT_TRUE(codes.contains(code)) << codes.join(' ').toStdString();
  ExpectWindowAndTargetRestored();
}

// "İptal" and closing the window reach the run while it works: the run stops at the start of its
// next step and the clean-up restores the target as after any end.
class WindowStopTest : public WindowRunTest {
 protected:
  void PrepareStoppableRun() {
    RunPhases phases = StandardRunPhases();
    phases.cards = [this](TransferContext& ctx) {
      MandatoryCards(ctx);
      // Steps of a long run, each with its rows, until the stop ends the run at a step's start.
      for (int step = 1;; ++step) {
        ctx.Progress.NextStage();
        ctx.StartStep("Bekleyen İş", "Adım " + std::to_string(step));
        for (int row = 1; row <= 50; ++row) ctx.Progress.ReportRow(row, 50);
        ASSERT_LT(step, 1'000'000) << "the stop never arrived";
      }
    };
    PrepareCardsRun(phases);
    transfer_->SetStopRequest([this] {
      ++stopRequests_;
      RequestRunStop();
    });
  }

  // Acts once, when the run works, both bars have moved (the first stage, the mandatory cards,
  // counts on the overall bar only once it is done) and no modal window is open.
  void WhenRunning(std::function<void()> act) {
    QObject::connect(&sampler_, &QTimer::timeout, [this, act] {
      if (acted_ || !window_->RunActive() || QApplication::activeModalWidget() != nullptr ||
          window_->CurrentProgress()->value() == 0 || window_->TotalProgress()->value() == 0)
        return;
      acted_ = true;
      cancelVisible_ = window_->BtnCancel()->isVisible() && window_->BtnCancel()->isEnabled();
      act();
    });
    sampler_.start(0);
  }

  int stopRequests_ = 0;
  bool acted_ = false;
  bool cancelVisible_ = false;
  QTimer sampler_;
};

TEST_F(WindowStopTest, CancelDuringARunLeavesTheTargetClean) {
  PrepareStoppableRun();
  ModalAnswers answers;
  answers.Answer("Devam");
  WhenRunning([this] { window_->BtnCancel()->click(); });
  window_->BtnStart()->click();
  sampler_.stop();

  EXPECT_TRUE(cancelVisible_);
  EXPECT_EQ(stopRequests_, 1);
  EXPECT_EQ(answers.seen, std::vector<QString>{"frmWarning"});
  EXPECT_EQ(dialogs_.messages,
            (std::vector<test::Message>{{"Uyarı", std::string(run_text::kStopped)}}));
  EXPECT_TRUE(window_->LblPart()->text().startsWith("Devir işlemi durduruldu!"))
      << window_->LblPart()->text().toStdString();
  ExpectWindowAndTargetRestored();
  ExpectBarsWhereTheRunLeftThem();
  EXPECT_GT(window_->TotalProgress()->value(), 0);
  // The log of the stopped run can be kept.
  EXPECT_TRUE(window_->BtnRunLog()->isVisible());
  EXPECT_TRUE(window_->RunLog().contains("Sonuç: Kullanıcının isteğiyle durduruldu"))
      << window_->RunLog().toStdString();
  EXPECT_EQ(devir::test::InactiveTriggerCount(source), 0);
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(WindowStopTest, ClosingDuringARunAsksAndClosesAfterTheCleanUp) {
  PrepareStoppableRun();
  ModalAnswers answers;
  answers.Answer("Devam");
  // "Hayır" first: the run goes on; then "Evet": it stops and the window closes after it.
  dialogs_.yesNo = {false, true};
  bool closedAtFirst = true;
  WhenRunning([&] {
    closedAtFirst = window_->close();
    EXPECT_EQ(stopRequests_, 0);
    window_->close();
  });
  window_->BtnStart()->click();
  sampler_.stop();
  EXPECT_FALSE(closedAtFirst);
  EXPECT_EQ(stopRequests_, 1);
  ASSERT_GE(dialogs_.messages.size(), 2u);
  EXPECT_EQ(dialogs_.messages[0], (test::Message{"Uyarı", std::string(kCloseAsksToStop)}));
  EXPECT_EQ(dialogs_.messages[1], (test::Message{"Uyarı", std::string(kCloseAsksToStop)}));
  QCoreApplication::processEvents();  // the close that waited for the clean-up
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(devir::test::HasRelation(target, "LINKTABLE"));
  EXPECT_TRUE(devir::test::ForcedWritesOn(target));
  EXPECT_EQ(devir::test::InactiveTriggerCount(target), 0);
}

// Without a stop request the window offers no "İptal" during a run.
TEST_F(WindowRunTest, NoCancelButtonWithoutAStopRequest) {
  PrepareCardsRun();
  transfer_->SetStopRequest(nullptr);
  bool cancelShown = true, sampled = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (sampled || !window_->RunActive() || QApplication::activeModalWidget() != nullptr) return;
    sampled = true;
    cancelShown = window_->BtnCancel()->isVisible();
    EXPECT_FALSE(window_->close());  // only explains why the window waits
  });
  sampler.start(0);
  ModalAnswers answers;
  answers.Answer("Devam");
  answers.AnswerAlways("frmReport", "Kapat");
  window_->BtnStart()->click();
  sampler.stop();
  EXPECT_TRUE(sampled);
  EXPECT_FALSE(cancelShown);
  ASSERT_FALSE(dialogs_.messages.empty());
  EXPECT_EQ(dialogs_.messages[0], (test::Message{"Uyarı", std::string(kCloseWaitsForRun)}));
  EXPECT_TRUE(window_->isVisible());
}

}  // namespace
}  // namespace devir::ui
