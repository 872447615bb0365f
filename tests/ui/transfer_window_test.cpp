// The transfer window driven as a user would: company picks with sign-in against real company
// databases, the kind of run, the start button, the negative-stock warning, the filter files.
#include "ui/transfer_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>

#include "db/database.h"
#include "engine/mismatch_list.h"
#include "options/filter_file.h"
#include "options/option_editing.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "support/test_db.h"
#include "ui/company_selector.h"
#include "ui/help_window.h"
#include "ui/message_box.h"
#include "ui/mismatch_window.h"
#include "ui/option_tree_view.h"
#include "ui/report_window.h"
#include "ui/transfer_dialogs.h"
#include "ui_test_support.h"

namespace devir::ui {
namespace {

namespace fs = std::filesystem;

const std::string kNegativeWarning(kNegativeStockWarning);

class TransferWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApplication();
    window_ = std::make_unique<TransferWindow>(dialogs_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }

  // A company database whose user "ALI" / "SIFRE1" holds the transfer right.
  Company MakeCompany(int id, const std::string& kod, db::Date periodStart) {
    const std::string path = dir_.File(kod + ".fdb");
    devir::test::CopyTemplate("company.fdb", path);
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    db::Transaction tr(att);
    tr.Execute("DELETE FROM USERS");
    tr.Execute("DELETE FROM FIRMA");
    tr.Execute("INSERT INTO USERS (ID, USERNAME, PASWORD, ACCESS) VALUES (1, 'ALI', ?, '')",
               {EncodeStoredPassword("SIFRE1")});
    tr.Execute("INSERT INTO FIRMA (ID, KOD, ADI, DEVIRTARIHI) VALUES (1, ?, ?, ?)",
               {kod, kod + " Ltd", periodStart});
    tr.Commit();
    Company company;
    company.id = id;
    company.kod = kod;
    company.adi = kod + " Ltd";
    company.storedPath = path;
    return company;
  }

  void Pick(CompanySelector* selector, const QString& code) {
    dialogs_.credentials.push_back(Credentials{"ALI", "SIFRE1"});
    selector->setEditText(code);
    emit selector->lineEdit()->editingFinished();
  }

  // Chooses `value` in the list editor of a row of the tree in force.
  void Choose(const char* path, const QString& value) {
    OptionTreeView* view = window_->ActiveTreeView();
    OptionNode* row = FindRowByPath(view->OptionTree(), path);
    ASSERT_NE(row, nullptr) << path;
    view->setCurrentItem(view->ItemOf(*row));
    QTest::keyClick(view, Qt::Key_F2);
    auto* list = qobject_cast<QComboBox*>(view->OpenEditor());
    ASSERT_NE(list, nullptr) << path;
    list->setCurrentText(value);
  }

  size_t Count(const test::Message& message) const {
    return std::count(dialogs_.messages.begin(), dialogs_.messages.end(), message);
  }

  devir::test::TempDir dir_;
  test::RecordingDialogs dialogs_;
  std::unique_ptr<TransferWindow> window_;
};

TEST_F(TransferWindowTest, StartsAsACardsRunWithTheCardsTree) {
  EXPECT_EQ(window_->windowTitle(), "Firma Devir İşlemi Versiyon 4.0.5");
  EXPECT_TRUE(window_->FilterTree()->isVisible());
  EXPECT_FALSE(window_->HareketFilterTree()->isVisible());
  EXPECT_TRUE(window_->CbNewCompany()->isVisible());
  EXPECT_FALSE(window_->NewFirmaName()->isVisible());
  EXPECT_EQ(window_->LblNewCompany()->text(), "Yeni Çalışılacak Firma");
  EXPECT_FALSE(window_->DeDevirTarihi()->isEnabled());
  EXPECT_TRUE(window_->CbKullaniciAyar()->isChecked());
  EXPECT_TRUE(window_->CbKartlar()->isChecked());
  EXPECT_TRUE(window_->CbBakiyeler()->isChecked());
  EXPECT_FALSE(window_->CbHareketler()->isChecked());
  EXPECT_FALSE(window_->BtnStart()->isEnabled());
  EXPECT_EQ(window_->NewFirmaName()->maxLength(), 10);
}

TEST_F(TransferWindowTest, MovementRunSwapsTreeAndFieldsAndLocksTheCheckBoxes) {
  window_->CbKartlar()->click();  // unchecked by the user
  ASSERT_FALSE(window_->CbKartlar()->isChecked());
  window_->CbHareketler()->click();
  EXPECT_TRUE(window_->HareketFilterTree()->isVisible());
  EXPECT_FALSE(window_->FilterTree()->isVisible());
  EXPECT_TRUE(window_->NewFirmaName()->isVisible());
  EXPECT_FALSE(window_->CbNewCompany()->isVisible());
  EXPECT_EQ(window_->LblNewCompany()->text(), "Yeni Çalışılacak Firma Kodu");
  EXPECT_TRUE(window_->DeDevirTarihi()->isEnabled());
  EXPECT_EQ(window_->DeDevirTarihi()->text(), FormatDate(FirstOfMonth(db::Today())));
  for (QCheckBox* box :
       {window_->CbKullaniciAyar(), window_->CbKartlar(), window_->CbBakiyeler()}) {
    EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
  }
  // Checking "Kartlar Aktarılsın" by program did not set the cards tree's rows back.
  EXPECT_EQ(window_->Options().Trees().cards.Row(1).value, "Aktarılmayacak");

  window_->CbHareketler()->click();
  EXPECT_TRUE(window_->FilterTree()->isVisible());
  EXPECT_TRUE(window_->CbKartlar()->isEnabled());
  EXPECT_TRUE(window_->CbKartlar()->isChecked());
  EXPECT_FALSE(window_->DeDevirTarihi()->isEnabled());
}

TEST_F(TransferWindowTest, CheckBoxClickSetsTheTreeShown) {
  window_->CbKartlar()->click();
  EXPECT_EQ(window_->FilterTree()->topLevelItem(0)->text(1), "Aktarılmayacak");
  window_->CbBakiyeler()->click();
  EXPECT_EQ(window_->FilterTree()->topLevelItem(0)->child(0)->text(1), "Oluşturulmayacak");
}

TEST_F(TransferWindowTest, TransferDateMovesToTheFirstOfItsMonthAndNoDateStaysAsTyped) {
  window_->CbHareketler()->click();
  // A text that is no date is shown as typed and marked, never replaced by a date of the
  // program's choosing.
  struct Case {
    QString typed;
    QString shown;
    bool valid;
  } cases[] = {{"15.03.2026", "01.03.2026", true},
               {"01.12.2025", "01.12.2025", true},
               {"SALI", "SALI", false},
               {"31.02.2026", "31.02.2026", false},
               {"15.13.2026", "15.13.2026", false},
               {"1.1.26", "1.1.26", false},
               {"1.3.2026", "01.03.2026", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    window_->DeDevirTarihi()->selectAll();
    QTest::keyClicks(window_->DeDevirTarihi(), c.typed);
    emit window_->DeDevirTarihi()->editingFinished();
    EXPECT_EQ(window_->DeDevirTarihi()->text(), c.shown);
    EXPECT_EQ(window_->Selection().TransferDateValid(), c.valid);
    EXPECT_EQ(window_->LblDateError()->isVisible(), !c.valid);
  }
  EXPECT_EQ(window_->Selection().TransferDate(), (db::Date{2026, 3, 1}));
  // A cards run's date is the target's and never invalid.
  window_->DeDevirTarihi()->setText("SALI");
  window_->CbHareketler()->click();
  EXPECT_FALSE(window_->LblDateError()->isVisible());
  EXPECT_TRUE(window_->Selection().TransferDateValid());
}

TEST_F(TransferWindowTest, StartButtonFollowsTheSelection) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  const Company b = MakeCompany(2, "B", {2026, 1, 15});
  window_->SetCompanies(CompanyList({a, b}), CompanyList({a, b}));
  QPushButton* start = window_->BtnStart();

  Pick(window_->CbOldCompany(), "A");
  ASSERT_TRUE(window_->Selection().Source().ready) << dialogs_.messages.size();
  EXPECT_FALSE(start->isEnabled());  // a cards run needs its target

  window_->CbHareketler()->click();
  EXPECT_FALSE(start->isEnabled());  // no new company code yet
  QTest::keyClicks(window_->NewFirmaName(), "  ");
  EXPECT_FALSE(start->isEnabled());  // blank after trimming
  QTest::keyClicks(window_->NewFirmaName(), "YENI");
  EXPECT_TRUE(start->isEnabled());
  window_->CbHareketler()->click();
  EXPECT_FALSE(start->isEnabled());

  Pick(window_->CbNewCompany(), "B");
  EXPECT_TRUE(window_->Selection().Target().ready);
  EXPECT_TRUE(start->isEnabled());
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.01.2026");  // the target's start, first of month

  // The same company on both sides clears the selector just changed, not the other one.
  Pick(window_->CbNewCompany(), "A");
  EXPECT_EQ(Count({"Hata", std::string(kSameCompanyMessage)}), 1u);
  EXPECT_EQ(window_->CbNewCompany()->Value(), "");
  EXPECT_EQ(window_->CbOldCompany()->Value(), "A");
  EXPECT_FALSE(start->isEnabled());
}

// A cards run always runs on the date its target's period gives: a movement run's date, ticked
// and unticked, never stays behind, nor one typed there.
TEST_F(TransferWindowTest, ACardsRunsDateIsItsTargetsPeriodStartWhateverWasTickedBefore) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  const Company b = MakeCompany(2, "B", {2026, 1, 1});
  const Company c = MakeCompany(3, "C", {2027, 4, 1});
  window_->SetCompanies(CompanyList({a, b, c}), CompanyList({a, b, c}));
  Pick(window_->CbOldCompany(), "A");
  Pick(window_->CbNewCompany(), "B");
  ASSERT_TRUE(window_->Selection().Target().ready);
  const db::Date targetStart{2026, 1, 1};

  window_->CbHareketler()->click();
  window_->CbHareketler()->click();
  EXPECT_EQ(window_->Selection().TransferDate(), targetStart);
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.01.2026");

  window_->CbHareketler()->click();
  window_->DeDevirTarihi()->selectAll();
  QTest::keyClicks(window_->DeDevirTarihi(), "01.06.2031");
  emit window_->DeDevirTarihi()->editingFinished();
  window_->CbHareketler()->click();
  EXPECT_EQ(window_->Selection().TransferDate(), targetStart);
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.01.2026");

  // Another target brings its own period start; a target cleared leaves no target's date.
  Pick(window_->CbNewCompany(), "C");
  EXPECT_EQ(window_->Selection().TransferDate(), (db::Date{2027, 4, 1}));
  window_->CbHareketler()->click();
  window_->CbHareketler()->click();
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.04.2027");
  EXPECT_TRUE(window_->BtnStart()->isEnabled());
}

// "ali" typed reaches the sign-in as "ALİ" and signs in the user "ALI"; a wrong password asks
// again for the same company, which the dialog names; the second company offers the first's user.
TEST_F(TransferWindowTest, SignInTakesNamesAsTypedAndAsksAgainAfterAWrongPassword) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  const Company b = MakeCompany(2, "B", {2026, 1, 1});
  window_->SetCompanies(CompanyList({a, b}), CompanyList({a, b}));
  dialogs_.credentials = {Credentials{"ALİ", "YANLIŞ"}, Credentials{"ALİ", "SIFRE1"}};
  window_->CbOldCompany()->setEditText("A");
  emit window_->CbOldCompany()->lineEdit()->editingFinished();
  EXPECT_EQ(Count({"Hata", std::string(kWrongCredentialsMessage)}), 1u);
  EXPECT_EQ(window_->CbOldCompany()->Value(), "A");
  EXPECT_TRUE(window_->Selection().Source().ready);

  Pick(window_->CbNewCompany(), "B");
  EXPECT_TRUE(window_->Selection().Target().ready);
  EXPECT_TRUE(window_->BtnStart()->isEnabled());
  EXPECT_EQ(dialogs_.prompts, (std::vector<SignInPrompt>{{kSourceSide, "A", "A Ltd", ""},
                                                         {kSourceSide, "A", "A Ltd", "ALİ"},
                                                         {kTargetSide, "B", "B Ltd", "ALI"}}));
}

// A movement run starts on the day after the source's period; a date years away from it starts
// only once the user confirms it.
TEST_F(TransferWindowTest, AMovementRunsDateFarFromTheSourcesPeriodIsConfirmed) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  window_->SetCompanies(CompanyList({a}), CompanyList({a}));
  int started = 0;
  window_->SetStartTransferHandler([&](TransferWindow&) { ++started; });
  Pick(window_->CbOldCompany(), "A");
  window_->CbHareketler()->click();
  EXPECT_EQ(window_->DeDevirTarihi()->text(), "01.01.2026");
  QTest::keyClicks(window_->NewFirmaName(), "YENI");

  window_->BtnStart()->click();
  EXPECT_EQ(started, 1) << "the date the window offers asks nothing";
  EXPECT_TRUE(dialogs_.messages.empty());

  for (const char* far : {"01.12.9999", "01.03.2031"}) {
    SCOPED_TRACE(far);
    dialogs_.messages.clear();
    window_->DeDevirTarihi()->selectAll();
    QTest::keyClicks(window_->DeDevirTarihi(), far);
    emit window_->DeDevirTarihi()->editingFinished();
    window_->BtnStart()->click();  // "Hayır"
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Uyarı");
    EXPECT_NE(dialogs_.messages[0].text.find(far), std::string::npos);
    EXPECT_NE(dialogs_.messages[0].text.find("01.01.2026"), std::string::npos);
    EXPECT_EQ(started, 1);
  }
  dialogs_.yesNo = {true};
  window_->BtnStart()->click();
  EXPECT_EQ(started, 2);
}

TEST_F(TransferWindowTest, TheNewCompanyIsNamedAfterTheSourceUntilTheUserNamesIt) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  window_->SetCompanies(CompanyList({a}), CompanyList({a}));
  EXPECT_FALSE(window_->NewFirmaAdi()->isVisible());  // a cards run makes no company
  Pick(window_->CbOldCompany(), "A");
  window_->CbHareketler()->click();
  ASSERT_TRUE(window_->NewFirmaAdi()->isVisible());
  EXPECT_EQ(window_->NewFirmaAdi()->text(), "A Ltd 2026");

  auto typeDate = [this](const QString& date) {
    window_->DeDevirTarihi()->selectAll();
    QTest::keyClicks(window_->DeDevirTarihi(), date);
    emit window_->DeDevirTarihi()->editingFinished();
  };
  typeDate("01.03.2027");
  EXPECT_EQ(window_->NewFirmaAdi()->text(), "A Ltd 2027");
  // A name the user gives stays whatever the date; emptied, the default comes back.
  window_->NewFirmaAdi()->selectAll();
  QTest::keyClicks(window_->NewFirmaAdi(), "Yeni Donem");
  typeDate("01.01.2026");
  EXPECT_EQ(window_->NewCompanyName(), "Yeni Donem");
  window_->NewFirmaAdi()->selectAll();
  QTest::keyClick(window_->NewFirmaAdi(), Qt::Key_Delete);
  typeDate("01.02.2026");
  EXPECT_EQ(window_->NewCompanyName(), "A Ltd 2026");
}

// What the window remembers lives in the settings it is given (a file of the test's own here,
// never the user's): companies, size and folders come back in the next window.
TEST_F(TransferWindowTest, RemembersCompaniesSizeAndFoldersBetweenStarts) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  const Company b = MakeCompany(2, "B", {2026, 1, 1});
  const QString file = QString::fromStdString(dir_.File("devir.ini"));
  const fs::path filters = dir_.Path() / "filtreler";
  fs::create_directories(filters);
  {
    QSettings settings(file, QSettings::IniFormat);
    window_->UseSettings(&settings);
    window_->SetCompanies(CompanyList({a, b}), CompanyList({a, b}));
    Pick(window_->CbOldCompany(), "A");
    Pick(window_->CbNewCompany(), "B");
    dialogs_.fileName = (filters / "kart.dfd").string();
    window_->SaveFilter();
    window_->resize(900, 640);
    window_->close();
    window_.reset();
  }
  QSettings settings(file, QSettings::IniFormat);
  TransferWindow again(dialogs_);
  again.UseSettings(&settings);
  EXPECT_EQ(again.size(), QSize(900, 640));
  EXPECT_EQ(again.FolderFor("filter"), QString::fromStdString(filters.string()));
  EXPECT_EQ(again.FolderFor("report"), again.FileDialogFolder());  // no report saved yet
  again.SetCompanies(CompanyList({a, b}), CompanyList({a, b}));
  again.OfferRememberedCompanies();
  // Offered, not picked: nobody signed in yet; confirming signs in as a pick does.
  EXPECT_EQ(again.CbOldCompany()->currentText(), "A");
  EXPECT_EQ(again.CbNewCompany()->currentText(), "B");
  EXPECT_TRUE(again.Selection().Source().selector.empty());
  const int asked = dialogs_.credentialRequests;
  dialogs_.credentials.push_back(Credentials{"ALI", "SIFRE1"});
  emit again.CbOldCompany()->lineEdit()->editingFinished();
  EXPECT_EQ(dialogs_.credentialRequests, asked + 1);
  EXPECT_TRUE(again.Selection().Source().ready);
  EXPECT_EQ(again.CbNewCompany()->currentText(), "B");  // still offered
}

TEST_F(TransferWindowTest, ErrorBoxesShowTheErrorIcon) {
  QtWindowDialogs real(window_.get());
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    icon = box->icon();
    box->accept();
  });
  real.ShowErrorBox("Hata", "Veri tabanı açılamadı.", "I/O error");
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST(WindowTexts, AmountsUseTurkishSeparators) {
  struct Case {
    const char* plain;
    const char* shown;
  } cases[] = {{"0.00", "0,00"},
               {"12.5", "12,50"},
               {"1234.50", "1.234,50"},
               {"-1234567.0125", "-1.234.567,0125"},
               {"100", "100,00"}};
  for (const Case& c : cases) EXPECT_EQ(TurkishAmount(c.plain), c.shown) << c.plain;
}

TEST_F(TransferWindowTest, CancelledSignInClearsTheSelector) {
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  window_->SetCompanies(CompanyList({a}), CompanyList({a}));
  window_->CbOldCompany()->setEditText("A");
  emit window_->CbOldCompany()->lineEdit()->editingFinished();  // no answer queued: cancelled
  EXPECT_EQ(dialogs_.credentialRequests, 1);
  EXPECT_EQ(window_->CbOldCompany()->Value(), "");
  EXPECT_FALSE(window_->Selection().Source().ready);
  EXPECT_FALSE(window_->BtnStart()->isEnabled());
}

TEST_F(TransferWindowTest, NegativeStockWarningAppearsOnceWhenTheCombinationIsChosen) {
  struct Case {
    bool movements;
    const char* trigger;  // choosing "Aktarılmayacak" here draws the warning
  } cases[] = {{false, "Stok Kartları/Eksi Bakiyeler"}, {true, "Stok Kartları/Eksi Bakiyeler"}};
  const test::Message warning{"Uyarı", kNegativeWarning};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movements ? "HareketFilterTree" : "FilterTree");
    dialogs_.messages.clear();
    if (window_->CbHareketler()->isChecked() != c.movements) window_->CbHareketler()->click();
    Choose(c.trigger, "Aktarılmayacak");
    EXPECT_EQ(Count(warning), 1u);
    // Per depot off: the combination is gone, nothing more is shown.
    Choose("Stok Kartları/Depo Bazında Maliyetlendir", "Hayır");
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    // The choice that drew the warning was kept.
    EXPECT_EQ(FindRowByPath(window_->ActiveTreeView()->OptionTree(), c.trigger)->value,
              "Aktarılmayacak");
  }
}

TEST_F(TransferWindowTest, FilterOfTheOtherRunIsRefusedAndChangesNothing) {
  OptionTrees other = BuildOptionTrees();
  other.movements.Row(1, 1).value = "Aktarılmayacak";
  dialogs_.fileName = dir_.File("hareket.dfd");
  SaveFilterFile(other.movements, dialogs_.fileName);

  window_->LoadFilter();  // a cards run is chosen
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0],
            (test::Message{"", "Yüklenenecek filitre Kart/Bakiye Aktarılsına ait değildir!"}));

  window_->CbHareketler()->click();
  window_->LoadFilter();
  EXPECT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(window_->HareketFilterTree()->topLevelItem(0)->child(0)->text(1), "Aktarılmayacak");
}

TEST_F(TransferWindowTest, SavedFilterHoldsTheValueBeingEdited) {
  Choose("Stok Kartları/Stok Maliyet Yöntemi", "Fifo");  // editor still open
  dialogs_.fileName = dir_.File("kart.dfd");
  window_->SaveFilter();
  OptionTrees fresh = BuildOptionTrees();
  LoadFilterFile(fresh.cards, dialogs_.fileName);
  EXPECT_EQ(fresh.cards.Row(2, 3).value, "Fifo");
}

TEST_F(TransferWindowTest, MissingHelpFilesAreNamed) {
  window_->SetHelpFile(QString::fromStdString(dir_.File("Yardim/sarvum.hlp")));
  window_->SetHelpPage(QString::fromStdString(dir_.File("Yardim/devir.html")));
  window_->BtnHelp()->click();
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].caption, "Uyarı");
  EXPECT_NE(dialogs_.messages[0].text.find("sarvum.hlp"), std::string::npos);
  EXPECT_NE(dialogs_.messages[0].text.find("devir.html"), std::string::npos);
}

// Without the suite's help file the help page opens in a window of its own, and it explains
// every row of both option trees by its caption.
TEST_F(TransferWindowTest, HelpPageExplainsEveryOptionRow) {
  window_->SetHelpFile(QString::fromStdString(dir_.File("Yardim/sarvum.hlp")));
  window_->SetHelpPage(DEVIR_TESTS_DIR "/../src/ui/help/devir.html");
  window_->BtnHelp()->click();
  EXPECT_EQ(dialogs_.messages, std::vector<test::Message>{});
  auto* help = window_->findChild<HelpWindow*>();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  const QString page = help->Browser()->toPlainText();
  for (const OptionTree* tree :
       {&window_->Options().Trees().cards, &window_->Options().Trees().movements}) {
    for (const OptionNode& top : tree->rows) {
      EXPECT_TRUE(page.contains(ToQString(top.caption))) << top.caption;
      for (const OptionNode& child : top.children)
        EXPECT_TRUE(page.contains(ToQString(child.caption))) << child.caption;
    }
  }
  for (const char* topic : {"Uyumsuz bakiye listesi", "devir recover", "Komut satırı",
                            "Hata sonrası", "Neler aktarılır, neler aktarılmaz"})
    EXPECT_TRUE(page.contains(QString::fromUtf8(topic))) << topic;
  // A second press shows the same window again.
  window_->BtnHelp()->click();
  EXPECT_EQ(window_->findChildren<HelpWindow*>().size(), 1);
}

TEST_F(TransferWindowTest, MissingCompanyListGivesOneMessageNamingTheFile) {
  const std::string missing = dir_.File("qvtdata/sarvum.fdb");
  window_->OpenIntegrationDatabase(missing);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  const test::Message& m = dialogs_.messages[0];
  EXPECT_EQ(m.caption, "Hata");
  EXPECT_TRUE(m.text.starts_with("Firma listesi bulunamadı: " + missing)) << m.text;
  // The setting that points there, and the database's own text as detail.
  EXPECT_NE(m.text.find("DEVIR_INTEGRATION_DB"), std::string::npos) << m.text;
  EXPECT_NE(m.detail.find("335544344"), std::string::npos) << m.detail;
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->CbOldCompany()->count(), 0);
}

TEST_F(TransferWindowTest, UnreachableIntegrationDatabaseLeavesTheWindowUsable) {
  // Started from a share of this computer: the company list is looked for through a server
  // there, which either does not answer or has no such database.
  window_->ConnectIntegrationDatabase("\\\\127.0.0.1\\APPS\\DEVIR.EXE");
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].caption, "Hata");
  EXPECT_TRUE(dialogs_.messages[0].text.starts_with("Firma listesi")) << dialogs_.messages[0].text;
  EXPECT_NE(dialogs_.messages[0].text.find("127.0.0.1:"), std::string::npos);
  EXPECT_FALSE(dialogs_.messages[0].detail.empty());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->CbOldCompany()->count(), 0);
}

// A file that cannot be written or read is named with the system's reason, and the next dialog
// opens where the last file was chosen.
TEST_F(TransferWindowTest, FilterFileFailuresNameTheFileAndTheReason) {
  const std::string noFolder = dir_.File("yok/kart.dfd");
  struct Case {
    void (TransferWindow::*action)();
    const char* what;
  } cases[] = {{&TransferWindow::SaveFilter, "Filtre dosyası yazılamadı: "},
               {&TransferWindow::LoadFilter, "Filtre dosyası açılamadı: "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.messages.clear();
    dialogs_.fileName = noFolder;
    (window_.get()->*c.action)();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "Hata");
    EXPECT_EQ(dialogs_.messages[0].text,
              c.what + noFolder + "\r\n" + std::generic_category().message(ENOENT));
  }

  dialogs_.fileName = dir_.File("kart.dfd");
  window_->SaveFilter();
  EXPECT_TRUE(std::filesystem::exists(dialogs_.fileName));
  EXPECT_EQ(window_->FileDialogFolder().toStdString(), dir_.Path().string());
  ASSERT_FALSE(dialogs_.folders.empty());
  window_->LoadFilter();
  EXPECT_EQ(dialogs_.folders.back(), dir_.Path().string());
}

// Given what a 1024×700 screen leaves a window inside its frame and the desktop's panels (as
// ResizeWithinScreen reckons it), every window keeps each of its buttons and lists whole inside
// it: none is cut off or pushed beyond the screen's edge. A part inside a scrolled area counts
// as its area does.
TEST_F(TransferWindowTest, EveryButtonAndListFitsA1024x700Screen) {
  const QSize room(1024 - 24, 700 - 48);
  const Company a = MakeCompany(1, "A", {2025, 1, 1});
  const Company b = MakeCompany(2, "B", {2026, 1, 1});
  window_->SetCompanies(CompanyList({a, b}), CompanyList({a, b}));
  AddReportButtons(*window_);
  Pick(window_->CbOldCompany(), "A");

  QStringList longLines;
  for (int i = 0; i < 60; ++i)
    longLines
        << QStringLiteral("Cari Kartları tanımları aktarılamadı: satır %1 ").arg(i).repeated(4);
  ReportContent report;
  report.title = QStringLiteral("Devir Ön Kontrolü");
  report.summary = longLines.mid(0, 3).join('\n');
  report.headers = {"Önem", "Bulgu", "Kod", "Adı", "Ayrıntı", "Açıklama"};
  for (const QString& line : longLines)
    report.rows.push_back({"Veri kaybı", "Vadesi geçmiş evrak", "C0001", line, line, line});
  MismatchList mismatches;
  for (int i = 0; i < 200; ++i)
    mismatches.Add(MismatchRow{"M" + std::to_string(i), std::string(60, 'A'), 1234567.89,
                               -1234567.89, 98765.4, "BORÇ", "USD"});

  struct Case {
    const char* what;
    std::function<QWidget*()> show;  // the window as the user sees it, shown
  } cases[] = {
      {"the window, a cards run", [&]() -> QWidget* { return window_.get(); }},
      {"the window, a movement run with a date to mend",
       [&]() -> QWidget* {
         window_->CbHareketler()->click();
         window_->DeDevirTarihi()->selectAll();
         QTest::keyClicks(window_->DeDevirTarihi(), "31.02.2026");
         emit window_->DeDevirTarihi()->editingFinished();
         EXPECT_TRUE(window_->LblDateError()->isVisible());
         return window_.get();
       }},
      {"Ön Kontrol / Mutabakat", [&]() -> QWidget* { return new ReportWindow(report); }},
      {"the start summary", [&]() -> QWidget* { return new WarningDialog(nullptr, longLines); }},
      {"Devir Raporu", [&]() -> QWidget* { return new ReportDialog(longLines); }},
      {"the mismatched balances", [&]() -> QWidget* { return new MismatchWindow(mismatches); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* top = c.show();
    std::unique_ptr<QWidget> own(top == window_.get() ? nullptr : top);
    top->show();
    top->resize(room);
    QCoreApplication::processEvents();
    EXPECT_LE(top->width(), room.width());
    EXPECT_LE(top->height(), room.height());
    QList<QWidget*> parts;
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) parts << button;
    for (QAbstractScrollArea* list : top->findChildren<QAbstractScrollArea*>()) parts << list;
    int seen = 0;
    for (QWidget* part : parts) {
      if (!part->isVisibleTo(top)) continue;
      QWidget* shown = part;
      for (QWidget* up = part->parentWidget(); up != nullptr && up != top; up = up->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(up) != nullptr) shown = up;
      const QRect at(shown->mapTo(top, QPoint()), shown->size());
      const QString name =
          part->objectName() + " " +
          (qobject_cast<QAbstractButton*>(part) ? qobject_cast<QAbstractButton*>(part)->text()
                                                : QString(part->metaObject()->className()));
      EXPECT_TRUE(top->rect().contains(at)) << name.toStdString();
      EXPECT_GE(shown->height(), shown->minimumSizeHint().height()) << name.toStdString();
      ++seen;
    }
    EXPECT_GT(seen, 1);
  }
}

}  // namespace
}  // namespace devir::ui
