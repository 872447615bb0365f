// The report lists of the tie-out and the pre-flight check, and the buttons beside the start
// button that show them: on the demo, a check of the movement run the window is set up for and
// the tie-out of that run once done (with an opening amount broken by SQL), each listed and saved
// as the user would. Pictures of both windows go to DEVIR_SCREENSHOT_DIR when it is set (the
// README's pictures in docs/).
#include "ui/report_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/charset.h"
#include "db/database.h"
#include "demo/demo.h"
#include "engine/progress_reporter.h"
#include "run/run_phases.h"
#include "run/transfer_run.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "support/demo_runs.h"
#include "support/test_db.h"
#include "ui/company_selector.h"
#include "ui/transfer_window.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The window's picture: always taken (it must not be empty), kept when asked for.
void Picture(QWidget& window, const char* name) {
  const QPixmap picture = window.grab();
  EXPECT_FALSE(picture.isNull());
  if (const QByteArray dir = qgetenv("DEVIR_SCREENSHOT_DIR"); !dir.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(dir) + "/" + name));
  }
}

class ReportWindowDemo : public devir::test::DemoSuite {
 protected:
  void SetUp() override {
    test::TestApplication();
    window_ = std::make_unique<TransferWindow>(dialogs_);
    AddReportButtons(*window_);
    window_->UseIntegrationDatabase(IntegrationDatabase::Connect(demo_->integration));
    window_->resize(1000, 640);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // A movement run of the demo's closing company under a new code, as a user sets it up.
    window_->CbHareketler()->click();
    dialogs_.credentials.push_back(Credentials{demo::kAdmin.name, demo::kAdmin.password});
    window_->CbOldCompany()->setEditText(QString::fromStdString(demo_->source.code));
    emit window_->CbOldCompany()->lineEdit()->editingFinished();
    window_->NewFirmaName()->setText("PENCERE");
    window_->DeDevirTarihi()->setText("01.01.2026");
    emit window_->DeDevirTarihi()->editingFinished();
    ASSERT_EQ(window_->Selection().TransferDate(), (db::Date{2026, 1, 1}));
    ASSERT_TRUE(window_->Selection().Source().ready);
  }

  // Clicks `button` and hands the report window it opens to `look` before closing it.
  void ClickAndLook(QPushButton* button, const std::function<void(ReportWindow&)>& look) {
    bool seen = false;
    QString other;  // any other window (a message) is noted and closed
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      auto* report = qobject_cast<ReportWindow*>(modal);
      if (!report) {
        other += modal->windowTitle() + " ";
        modal->close();
        return;
      }
      if (seen) return;
      seen = true;
      look(*report);
      report->accept();
    });
    poll.start(10);
    button->click();
    poll.stop();
    EXPECT_TRUE(seen) << "no report window";
    EXPECT_TRUE(other.isEmpty()) << other.toStdString();
  }

  test::RecordingDialogs dialogs_;
  std::unique_ptr<TransferWindow> window_;
};

TEST_F(ReportWindowDemo, TheButtonsStandBesideTheStartButton) {
  QPushButton* check = CheckButton(*window_);
  QPushButton* tieOut = TieOutButton(*window_);
  ASSERT_NE(check, nullptr);
  ASSERT_NE(tieOut, nullptr);
  EXPECT_EQ(check->text(), "Ön Kontrol");
  EXPECT_EQ(tieOut->text(), "Mutabakat");
  const QPoint start = window_->BtnStart()->mapTo(window_.get(), QPoint());
  const QPoint at = check->mapTo(window_.get(), QPoint());
  EXPECT_EQ(at.y(), start.y());
  EXPECT_GT(at.x(), start.x());
  EXPECT_GT(tieOut->mapTo(window_.get(), QPoint()).x(), at.x());
}

TEST_F(ReportWindowDemo, CheckListsTheDemosCasesAndSavesThem) {
  const CheckReport expected = RunWindowCheck(*window_);
  ASSERT_EQ(expected.Status(), 2);
  const std::string text = dir_->File("kontrol.txt"), csv = dir_->File("kontrol.csv");
  ClickAndLook(CheckButton(*window_), [&](ReportWindow& w) {
    // Named after the companies and date it is about; it fits the screen with "Kapat" on it.
    EXPECT_EQ(w.windowTitle(), "Devir Ön Kontrolü: " + window_->RunSubjectText());
    EXPECT_TRUE(w.Summary()->text().startsWith(window_->RunSubjectText() + "\n"));
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(w.width(), screen.width());
    EXPECT_LE(w.height(), screen.height());
    for (QPushButton* button : w.findChildren<QPushButton*>())
      if (button->text() == "Kapat") {
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint()), button->size())));
      }
    ASSERT_EQ(w.Grid()->rowCount(), static_cast<int>(expected.findings.size()));
    QStringList kinds;
    for (int r = 0; r < w.Grid()->rowCount(); ++r) kinds << w.Grid()->item(r, 1)->text();
    for (const char* kind :
         {"Bakiye işaretleri uyumsuz", "Pasif kartta bakiye", "Eksi stok", "Vadesi geçmiş evrak"})
      EXPECT_TRUE(kinds.contains(QString::fromUtf8(kind))) << kind;
    EXPECT_TRUE(w.Summary()->text().contains("Tahmini süre"));
    w.SaveText(QString::fromStdString(text));
    w.SaveCsv(QString::fromStdString(csv));
    Picture(w, "check-window.png");
  });
  EXPECT_EQ(ReadFile(text), "Firmalar ve devir tarihi: " + window_->RunSubjectText().toStdString() +
                                "\n" + CheckText(expected));
  // One header row of columns, the companies and date last on it and on every row.
  const ListSubject subject = window_->RunListSubject();
  const std::string fields =
      ";" + subject.source + ";" + subject.target + ";" + DisplayDate(subject.date);
  const std::string saved = db::Win1254ToUtf8(ReadFile(csv));
  EXPECT_TRUE(
      saved.starts_with("Önem;Bulgu;Kod;Adı;Ayrıntı;Açıklama;Devir Yapılacak Firma;Yeni "
                        "Çalışılacak Firma;Devir Tarihi\r\n"))
      << saved;
  EXPECT_NE(saved.find("Veri kaybı;Vadesi geçmiş evrak;"), std::string::npos);
  int rows = 0;
  for (size_t at = saved.find("\r\n") + 2; at < saved.size(); at = saved.find("\r\n", at) + 2) {
    ++rows;
    EXPECT_TRUE(saved.substr(0, saved.find("\r\n", at)).ends_with(fields)) << at;
  }
  EXPECT_EQ(rows, static_cast<int>(expected.findings.size()));
}

TEST_F(ReportWindowDemo, TieOutAfterTheRunListsABrokenOpeningAmount) {
  // Before the run the new company is not there to tie out with.
  EXPECT_THROW(RunWindowTieOut(*window_), std::runtime_error);

  const TransferRequest r = MakeTransferRequest(window_->Selection(), window_->Options(), {});
  ASSERT_EQ(devir::test::RunDemoTransfer(r, *demo_).result.outcome, RunOutcome::kCompleted);
  window_->ReloadCompanies();
  EXPECT_TRUE(RunWindowTieOut(*window_).Clean());

  // One cash box's opening amount changed after the run.
  const std::string target = (fs::path(demo_->source.file).parent_path() / "PENCERE.fdb").string();
  std::string code;
  {
    db::Attachment att = db::Attachment::Open(target, ServerAccount());
    db::Transaction tr(att);
    const auto row = db::QueryAll(
        tr,
        "SELECT FIRST 1 H.ID, K.KOD FROM KASA_HAREKET H JOIN KASA K ON K.ID = H.KASAID WHERE "
        "H.OWN_BOLUMID = 13130 AND H.FISTIPI = 10 AND H.ISLEMTARIHI = '2026-01-01' ORDER BY H.ID");
    ASSERT_EQ(row.size(), 1u);
    code = row[0][1].AsString();
    tr.Execute("UPDATE KASA_HAREKET SET TUTAR = TUTAR - 12.5 WHERE ID = ?", {row[0][0]});
    tr.Commit();
    att.Close();
  }
  const std::string csv = dir_->File("mutabakat.csv");
  ClickAndLook(TieOutButton(*window_), [&](ReportWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Devir Mutabakatı: " + window_->RunSubjectText());
    EXPECT_TRUE(w.Summary()->text().startsWith(window_->RunSubjectText() + "\n1 fark"))
        << w.Summary()->text().toStdString();
    ASSERT_GT(w.Grid()->rowCount(), 1);
    EXPECT_EQ(w.Grid()->item(0, 0)->text(), "Fark");
    EXPECT_EQ(w.Grid()->item(0, 1)->text(), "Kasa");
    EXPECT_EQ(w.Grid()->item(0, 2)->text().toStdString(), code);
    EXPECT_EQ(w.Grid()->item(0, 8)->text(), "-12,50");
    // The exclusions follow, each with its reason; last the cash box's monthly totals, which
    // still hold the amount the changed line no longer books.
    const int last = w.Grid()->rowCount() - 1;
    for (int row = 1; row < last; ++row) {
      EXPECT_EQ(w.Grid()->item(row, 0)->text(), "Kapsam dışı");
      EXPECT_FALSE(w.Grid()->item(row, 9)->text().isEmpty());
    }
    EXPECT_EQ(w.Grid()->item(last, 0)->text(), "Aylık fark");
    EXPECT_EQ(w.Grid()->item(last, 2)->text().toStdString(), code);
    EXPECT_EQ(w.Grid()->item(last, 8)->text(), "12,50");
    w.SaveCsv(QString::fromStdString(csv));
    Picture(w, "tieout-window.png");
  });
  const ListSubject subject = window_->RunListSubject();
  EXPECT_NE(db::Win1254ToUtf8(ReadFile(csv)).find("Fark;Kasa;" + code + ";"), std::string::npos);
  EXPECT_NE(db::Win1254ToUtf8(ReadFile(csv))
                .find(";Aylık toplam hareketlerle uyuşmuyor;" + subject.source + ";" +
                      subject.target + ";" + DisplayDate(subject.date) + "\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace devir::ui
