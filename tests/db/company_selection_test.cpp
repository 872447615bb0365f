// Company selection and sign-in against a real integration database and company databases.
#include "shell/company_selection.h"

#include <gtest/gtest.h>

#include <deque>

#include "db/database.h"
#include "shell/integration_database.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "support/test_db.h"

namespace devir {
namespace {

// Stands in for the user: AskCredentials records every prompt and hands out queued answers in
// order, where std::nullopt acts as a cancel. Message and error boxes are recorded as "caption:
// text" so tests can compare what was shown.
class ScriptedDialogs : public SelectionDialogs {
 public:
  std::optional<Credentials> AskCredentials(const SignInPrompt& prompt) override {
    prompts.push_back(prompt);
    // A dialog shown with nothing queued fails the test and then behaves as a cancel, so an
    // unexpected extra prompt cannot hang or pass silently.
    if (answers.empty()) {
      ADD_FAILURE() << "sign-in dialog shown without an answer";
      return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowMessageBox(std::string_view caption, std::string_view text) override {
    messages.push_back(std::string(caption) + ": " + std::string(text));
  }
  // Error boxes land in the same message list as plain boxes. Their detail is kept apart, so tests
  // can check the main text exactly and the detail loosely.
  void ShowErrorBox(std::string_view caption, std::string_view text,
                    std::string_view detail) override {
    ShowMessageBox(caption, text);
    details.emplace_back(detail);
  }
  // Returns the messages gathered so far and empties the list, so each check sees only what the
  // last step showed.
  std::vector<std::string> TakeMessages() { return std::exchange(messages, {}); }

  std::deque<std::optional<Credentials>> answers;
  std::vector<SignInPrompt> prompts;
  std::vector<std::string> messages;
  std::vector<std::string> details;  // of error boxes
};

// Builds the recorded form of a message box with the caption "Hata", which is the caption every
// failure below is expected to use.
std::string Error(std::string_view text) { return "Hata: " + std::string(text); }

const db::Date kSourceStart{2025, 1, 1};
const db::Date kTargetStart{2026, 1, 15};

// Two companies with their users, registered in an integration database that also lists a
// hidden company, one without a path and one whose file is missing.
class CompanySelectionTest : public ::testing::Test {
 protected:
  // Built once for the whole suite, because creating and filling the databases is slow. The
  // pointers are static so every test shares the same files and the same IntegrationDatabase.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir();
    source_ = dir_->File("source.fdb");
    target_ = dir_->File("target.fdb");
    MakeCompany(source_, kSourceStart);
    MakeCompany(target_, kTargetStart);
    const std::string integration = dir_->File("integration.fdb");
    test::CopyTemplate("integration.fdb", integration);
    {
      db::Attachment att = db::Attachment::Open(integration, ServerAccount());
      db::Transaction tr(att);
      // Each row is KOD, ADI, GIZLE, PATH. SRC stores an encoded path and TGT a plain one. GIZLI
      // is hidden (GIZLE 1) yet points at the same file as SRC. BOS has an empty path, and YOK
      // names a file that is never created.
      const std::vector<std::vector<db::Value>> rows = {
          {"SRC", "Kaynak Ticaret A.Ş.", 0, EncodeStoredPath(source_)},
          {"TGT", "Hedef Ltd.", 0, target_},  // a plain path: it ends in .fdb
          {"GIZLI", "Gizli Firma", 1, EncodeStoredPath(source_)},
          {"BOS", "Listed without a path", 0, ""},
          {"YOK", "Missing file", 0, dir_->File("missing.fdb")},
      };
      for (const auto& r : rows)
        tr.Execute("INSERT INTO FIRMA (KOD, ADI, GIZLE, PATH) VALUES (?, ?, ?, ?)", r);
      // The rows are committed before IntegrationDatabase connects, so its lists include them.
      tr.Commit();
    }
    integration_ = new IntegrationDatabase(IntegrationDatabase::Connect(integration));
  }
  static void TearDownTestSuite() {
    delete integration_;
    delete dir_;
  }

  // Makes FIRMA hold exactly one row carrying the given start date, then adds users whose ACCESS
  // lines cover each form of the "15_0_0S" right checked by the sign-in tests.
  static void MakeCompany(const std::string& path, db::Date start) {
    test::CopyTemplate("company.fdb", path);
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    db::Transaction tr(att);
    tr.Execute("DELETE FROM FIRMA");
    tr.Execute("INSERT INTO FIRMA (ID, KOD, ADI, DEVIRTARIHI) VALUES (1, 'X', 'X', ?)", {start});
    struct User {
      const char* name;
      const char* password;
      const char* access;
    };
    // ADMIN has no "15_0_0S" line and BOS has an empty value. SIFIR ("0") and FALSE ("F") are
    // denied the right, while DOGRU ("true") has it.
    const User users[] = {
        {"ADMIN", "1234", "10_0_0S=1"},  // no line for the transfer right
        {"SIFIR", "1", "15_0_0S=0"},
        {"FALSE", "1", "15_0_0S=F"},
        {"DOGRU", "1", "10_0_0S=0\r\n15_0_0S=true"},
        {"BOS", "1", "15_0_0S="},
        {"ŞEREF", "İĞNE", ""},
        {"kucuk", "1", ""},  // stored in lower case: can never sign in
        {"BOZUK", nullptr, ""},
    };
    // A user without a password gets the literal "NOT-HEX" in place of an encoded one, so decoding
    // BOZUK's stored password fails.
    for (const User& u : users)
      tr.Execute("INSERT INTO USERS (USERNAME, PASWORD, ACCESS) VALUES (?, ?, ?)",
                 {u.name, u.password ? EncodeStoredPassword(u.password) : "NOT-HEX", u.access});
    tr.Commit();
  }

  // The default transfer date of 2026-03-15 is what a cancelled target sign-in reduces to the
  // first of its month.
  CompanySelection Selection(db::Date transferDate = {2026, 3, 15}) {
    return CompanySelection(integration_->Listed(), integration_->All(), dialogs_,
                            SystemHostEnvironment(), transferDate);
  }
  void Answer(const char* user, const char* password) {
    dialogs_.answers.push_back(Credentials{user, password});
  }
  void Cancel() { dialogs_.answers.push_back(std::nullopt); }

  static test::TempDir* dir_;
  static std::string source_;
  static std::string target_;
  static IntegrationDatabase* integration_;
  ScriptedDialogs dialogs_;
};

test::TempDir* CompanySelectionTest::dir_ = nullptr;
std::string CompanySelectionTest::source_;
std::string CompanySelectionTest::target_;
IntegrationDatabase* CompanySelectionTest::integration_ = nullptr;

TEST_F(CompanySelectionTest, ListsAndLookUp) {
  // The listed set leaves out the hidden GIZLI row: four of the five companies.
  EXPECT_EQ(integration_->Listed().Rows().size(), 4u);
  EXPECT_EQ(integration_->All().Rows().size(), 5u);
  struct Case {
    const char* kod;
    std::string path;
    const char* adi;
  };
  // Lookup falls back to all companies for hidden ones, decodes stored paths back to the file
  // path, and matches the code exactly. "src" and an empty code find no row, and BOS is found with
  // an empty path.
  const Case cases[] = {
      {"SRC", source_, "Kaynak Ticaret A.Ş."},
      {"TGT", target_, "Hedef Ltd."},
      {"GIZLI", source_, "Gizli Firma"},  // hidden: found through all companies
      {"BOS", "", "Listed without a path"},
      {"src", "", nullptr},
      {"", "", nullptr},
  };
  for (const Case& c : cases) {
    const FoundCompany found = FindCompanyPath(integration_->Listed(), integration_->All(), c.kod);
    EXPECT_EQ(found.path, c.path) << c.kod;
    EXPECT_EQ(found.row ? found.row->adi : "<none>", c.adi ? c.adi : "<none>") << c.kod;
  }
}

TEST_F(CompanySelectionTest, SignInChecksPasswordAndTransferRight) {
  struct Case {
    const char* user;
    const char* password;
    bool ok;
    bool authorized;
  };
  // Only the exact password signs in, so a trailing space fails. The right is denied only by "0"
  // and "F", and is granted when it is absent, empty or "true".
  const Case cases[] = {
      {"ADMIN", "1234", true, true},  // right absent
      {"ADMIN", "123", false, true},
      {"ADMIN", "1234 ", false, true},
      {"SIFIR", "1", true, false},
      {"FALSE", "1", true, false},
      {"DOGRU", "1", true, true},
      {"BOS", "1", true, true},  // right empty
      {"ŞEREF", "İĞNE", true, true},
      {"KUCUK", "1", false, false},
      {"NOBODY", "1", false, false},
      // Names and passwords as users type them: Turkish and plain capitals both tried.
      {"admin", "1234", true, true},
      {"ADMİN", "1234", true, true},
      {"Admin", "1234", true, true},
      {"şeref", "iğne", true, true},
      {"kucuk", "1", false, false},  // a name stored in lower case is never reached
  };
  for (const Case& c : cases) {
    const SignInResult r = SignIn(c.user, c.password, source_, dialogs_, SystemHostEnvironment());
    EXPECT_EQ(r.ok, c.ok) << c.user << "/" << c.password;
    if (r.ok) {
      EXPECT_EQ(r.authorized, c.authorized) << c.user;
    }
    // A user id of at least 1 comes back exactly when sign-in succeeds.
    EXPECT_EQ(r.userId >= 1, c.ok) << c.user;
  }
  // Wrong passwords and unknown users in SignIn itself show no box. The re-ask loop with its
  // messages belongs to CompanySelection.
  EXPECT_TRUE(dialogs_.TakeMessages().empty());
}

TEST_F(CompanySelectionTest, SignInFailuresAreShown) {
  const std::string missing = dir_->File("missing.fdb");
  SignInResult r = SignIn("ADMIN", "1234", missing, dialogs_, SystemHostEnvironment());
  EXPECT_FALSE(r.ok || r.authorized);
  // The message says which database could not be opened; the database's own text is the detail.
  EXPECT_EQ(dialogs_.TakeMessages(),
            std::vector{Error(std::string(kCompanyFileMissingMessage) + "\r\n" +
                              std::string(kCompanyDatabase) + ": " + missing)});
  ASSERT_EQ(dialogs_.details.size(), 1u);
  EXPECT_NE(dialogs_.details[0].find("335544344"), std::string::npos) << dialogs_.details[0];

  r = SignIn("BOZUK", "1", source_, dialogs_, SystemHostEnvironment());
  EXPECT_FALSE(r.ok || r.authorized);
  // A stored password that is not hex shows an error box naming the bad character and its
  // position, and the sign-in fails.
  EXPECT_EQ(
      dialogs_.TakeMessages(),
      std::vector{Error("Error\r\nStored text is not hexadecimal: character 'N' at position 1")});
}

TEST_F(CompanySelectionTest, SourceSignInUpperCasesTypedTextAndReadsThePeriodStart) {
  CompanySelection s = Selection();
  // Upper-cased the Turkish way, the dotless "admın" becomes "ADMIN". The user kept is the name as
  // the company stores it.
  Answer("admın", "1234");  // typed with a dotless ı: "admin" would read "ADMİN"
  s.SourceChanged("SRC");
  EXPECT_TRUE(s.Source().ready);
  EXPECT_EQ(s.Source().path, source_);
  EXPECT_EQ(s.Source().user, "ADMIN");
  EXPECT_EQ(s.SourceCompanyName(), "Kaynak Ticaret A.Ş.");
  EXPECT_EQ(s.SourceHidden(), 0);
  // The period start is read from the company's FIRMA row once sign-in succeeds.
  EXPECT_EQ(s.SourcePeriodStart(), kSourceStart);
  // With only a source, Start stays off, because a run of this default kind also needs a target.
  EXPECT_FALSE(s.StartEnabled()) << "no target yet";

  Answer("şeref", "iğne");
  s.SourceChanged("GIZLI");
  EXPECT_TRUE(s.Source().ready);
  EXPECT_EQ(s.Source().user, "ŞEREF");
  EXPECT_EQ(s.Source().password, "İĞNE");
  // SourceHidden reports the company's GIZLE value: 1 for GIZLI, 0 for SRC.
  EXPECT_EQ(s.SourceHidden(), 1);
  EXPECT_TRUE(dialogs_.TakeMessages().empty());
}

TEST_F(CompanySelectionTest, SourceFailuresClearWhatTheTableSays) {
  CompanySelection s = Selection();
  // A wrong password shows the credentials error and asks again. The queued cancel ends the loop,
  // and giving up clears the selector, path, user and password.
  Answer("ADMIN", "yanlis");
  Cancel();  // the dialog asks again; given up
  s.SourceChanged("SRC");
  EXPECT_EQ(dialogs_.TakeMessages(), std::vector{Error(kWrongCredentialsMessage)});
  EXPECT_EQ(s.Source().selector, "");
  EXPECT_EQ(s.Source().path, "");
  EXPECT_EQ(s.Source().user, "");
  EXPECT_EQ(s.Source().password, "");
  EXPECT_FALSE(s.Source().ready);

  // A known user without the right: the name stays, upper-cased to "SIFIR", while the selector and
  // path are cleared.
  Answer("sıfır", "1");
  Cancel();
  s.SourceChanged("SRC");
  EXPECT_EQ(dialogs_.TakeMessages(), std::vector{Error(kNoTransferRightMessage)});
  EXPECT_EQ(s.Source().selector, "");
  EXPECT_EQ(s.Source().path, "");
  EXPECT_EQ(s.Source().user, "SIFIR") << "a known user keeps the typed name";

  // A plain cancel clears the choice without any message box.
  Cancel();
  s.SourceChanged("SRC");
  EXPECT_TRUE(dialogs_.TakeMessages().empty());
  EXPECT_EQ(s.Source().selector, "");
  EXPECT_EQ(s.Source().path, "");

  Answer("ADMIN", "1234");
  // A missing company file shows the missing-file message labelled as the source database,
  // followed by the credentials error.
  s.SourceChanged("YOK");
  EXPECT_EQ(dialogs_.TakeMessages(),
            (std::vector{Error(std::string(kCompanyFileMissingMessage) + "\r\n" +
                               std::string(kSourceDatabase) + ": " + dir_->File("missing.fdb")),
                         Error(kWrongCredentialsMessage)}));
  EXPECT_EQ(s.Source().selector, "");

  // An unknown code keeps the typed selector but resolves no path and shows no dialog.
  s.SourceChanged("NONE");  // an unknown code asks nothing
  EXPECT_EQ(s.Source().selector, "NONE");
  EXPECT_EQ(s.Source().path, "");
  EXPECT_FALSE(s.StartEnabled());
}

// A wrong password or a user without the right asks again for the same company, the name typed
// offered; the dialog names the company, and the second company offers the first one's user.
TEST_F(CompanySelectionTest, AFailedSignInAsksAgainAndTheDialogNamesTheCompany) {
  CompanySelection s = Selection();
  // Three attempts are queued: a wrong password, a user without the right, then a valid login.
  // Each failure shows its own error and asks again for the same company.
  Answer("admin", "yanlis");
  Answer("sifir", "1");
  Answer("admin", "1234");
  s.SourceChanged("SRC");
  EXPECT_EQ(dialogs_.TakeMessages(),
            (std::vector{Error(kWrongCredentialsMessage), Error(kNoTransferRightMessage)}));
  EXPECT_TRUE(s.Source().ready);
  EXPECT_EQ(s.Source().selector, "SRC");
  EXPECT_EQ(s.Source().user, "ADMIN") << "as the company holds it";
  EXPECT_EQ(s.Source().password, "1234");

  Answer("ADMIN", "1234");
  s.TargetChanged("TGT");
  EXPECT_TRUE(s.Target().ready);
  // The first prompt offers no name and each later one offers the name just typed. The target
  // prompt offers the user the source signed in as.
  EXPECT_EQ(dialogs_.prompts,
            (std::vector<SignInPrompt>{{kSourceSide, "SRC", "Kaynak Ticaret A.Ş.", ""},
                                       {kSourceSide, "SRC", "Kaynak Ticaret A.Ş.", "admin"},
                                       {kSourceSide, "SRC", "Kaynak Ticaret A.Ş.", "sifir"},
                                       {kTargetSide, "TGT", "Hedef Ltd.", "ADMIN"}}));
}

// A movement run starts on the day after the source's period, follows the source picked until a
// date is typed, and keeps a typed one.
TEST_F(CompanySelectionTest, AMovementRunsDateIsTheDayAfterTheSourcesPeriod) {
  CompanySelection s = Selection();
  // With no source yet, a movement run uses the first of the given day's month: 2026-05-20 gives
  // 2026-05-01.
  s.SetMovementRun(true, {2026, 5, 20});
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 5, 1})) << "no source yet: this month";
  Answer("ADMIN", "1234");
  s.SourceChanged("SRC");
  // The source period starts on 2025-01-01, so the run date becomes 2026-01-01. Switching the run
  // kind off and on again keeps that date.
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 1, 1}));
  s.SetMovementRun(false, {2026, 5, 20});
  s.SetMovementRun(true, {2026, 5, 20});
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 1, 1}));
  // Once a date is typed, choosing another source no longer moves it.
  EXPECT_TRUE(s.SetTransferDateText("01.03.2026"));
  Answer("ADMIN", "1234");
  s.SourceChanged("GIZLI");
  EXPECT_TRUE(s.Source().ready);
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 3, 1}));
}

TEST_F(CompanySelectionTest, SameCompanyInBothClearsOnlyTheChangedSelector) {
  CompanySelection s = Selection();
  Answer("ADMIN", "1234");
  s.SourceChanged("SRC");
  // Picking the source's company as target shows the same-company error and clears only the
  // target. The source stays signed in.
  s.TargetChanged("SRC");
  EXPECT_EQ(dialogs_.TakeMessages(), std::vector{Error(kSameCompanyMessage)});
  EXPECT_EQ(s.Target().selector, "");
  EXPECT_EQ(s.Target().path, "");
  EXPECT_EQ(s.Source().selector, "SRC");
  EXPECT_TRUE(s.Source().ready);

  Answer("ADMIN", "1234");
  s.TargetChanged("TGT");
  EXPECT_TRUE(s.Target().ready);
  EXPECT_TRUE(s.StartEnabled());
  // The reverse case clears only the source, and Start turns off because the source is gone.
  s.SourceChanged("TGT");
  EXPECT_EQ(dialogs_.TakeMessages(), std::vector{Error(kSameCompanyMessage)});
  EXPECT_EQ(s.Source().selector, "");
  EXPECT_FALSE(s.Source().ready);
  EXPECT_EQ(s.Target().selector, "TGT");
  EXPECT_TRUE(s.Target().ready);
  EXPECT_FALSE(s.StartEnabled());
}

TEST_F(CompanySelectionTest, TargetDateComesFromTheCompanyAndStaysOnTheFirstOfAMonth) {
  // The date 2026-03-15 is held as 2026-03-01, and a cancelled target sign-in leaves it there.
  CompanySelection s = Selection({2026, 3, 15});
  Cancel();
  s.TargetChanged("TGT");
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 3, 1})) << "a cancelled sign-in keeps the month";
  EXPECT_EQ(s.Target().selector, "");
  EXPECT_FALSE(s.StartEnabled());

  Answer("DOGRU", "1");
  s.TargetChanged("TGT");
  EXPECT_TRUE(s.Target().ready);
  EXPECT_EQ(s.Target().user, "DOGRU");
  EXPECT_GE(s.TargetUserId(), 1);
  // A target sign-in sets the date to the first of the target's start month: 2026-01-15 gives
  // 2026-01-01.
  EXPECT_EQ(s.TransferDate(), FirstOfMonth(kTargetStart));

  // A failed target sign-in clears the target but leaves the date it had already set.
  Answer("FALSE", "1");
  Cancel();
  s.TargetChanged("TGT");
  EXPECT_EQ(dialogs_.TakeMessages(), std::vector{Error(kNoTransferRightMessage)});
  EXPECT_FALSE(s.Target().ready);
  EXPECT_EQ(s.Target().selector, "");
  EXPECT_EQ(s.TransferDate(), FirstOfMonth(kTargetStart));
}

TEST_F(CompanySelectionTest, StartButtonFollowsTheKindOfRun) {
  CompanySelection s = Selection();
  s.SetMovementRun(true, {2026, 5, 20});
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 5, 1}));
  // A movement run needs a source and a new company code that is not blank once spaces are
  // trimmed: "   " turns Start off and " Y " turns it back on.
  s.SetNewCompanyCode("YENI");
  EXPECT_FALSE(s.StartEnabled()) << "no source yet";
  Answer("ADMIN", "1234");
  s.SourceChanged("SRC");
  EXPECT_TRUE(s.StartEnabled());
  s.SetNewCompanyCode("   ");
  EXPECT_FALSE(s.StartEnabled());
  s.SetNewCompanyCode(" Y ");
  EXPECT_TRUE(s.StartEnabled());
  // A typed day is moved to the first of its month: 15.03.2026 becomes 2026-03-01.
  EXPECT_TRUE(s.SetTransferDateText("15.03.2026"));
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 3, 1}));
  // A text that is no date is not replaced by one: the run cannot start until a date is typed.
  EXPECT_FALSE(s.SetTransferDateText("31.02.2026"));
  EXPECT_FALSE(s.TransferDateValid());
  EXPECT_FALSE(s.StartEnabled());
  EXPECT_TRUE(s.SetTransferDateText("01.03.2026"));
  EXPECT_TRUE(s.StartEnabled());

  // In a cards run, Start needs a target and typed dates are refused, so the date stays
  // 2026-03-01.
  s.SetMovementRun(false, {2026, 5, 20});
  EXPECT_FALSE(s.StartEnabled()) << "a cards run needs a target";
  EXPECT_FALSE(s.SetTransferDateText("15.04.2026"));
  EXPECT_EQ(s.TransferDate(), (db::Date{2026, 3, 1}));
  Answer("ADMIN", "1234");
  s.TargetChanged("TGT");
  EXPECT_TRUE(s.StartEnabled());
}

TEST(IntegrationDatabase, RefusedConnectionCarriesTheDatabaseCode) {
  test::TempDir dir;
  try {
    IntegrationDatabase::Connect(dir.File("sarvum.fdb"));
    FAIL() << "connected to a missing database";
  } catch (const db::DbError& e) {
    // Connecting to a missing integration file throws DbError carrying the I/O error code, rather
    // than returning an empty database.
    EXPECT_EQ(e.Code(), db::codes::kIoError);
  }
}

TEST(ReadCompanyStartDate, UnknownWithoutTheColumnOrRow) {
  test::TempDir dir;
  const std::string path = dir.File("c.fdb");
  test::CopyTemplate("company.fdb", path);
  // With no FIRMA row, and later with a row whose date is null, the start date is unknown
  // (nullopt). A file that cannot be opened throws instead.
  EXPECT_EQ(ReadCompanyStartDate(path), std::nullopt) << "FIRMA has no row";
  {
    db::Attachment att = db::Attachment::Open(path, ServerAccount());
    db::Transaction tr(att);
    tr.Execute("INSERT INTO FIRMA (ID, KOD, ADI) VALUES (1, 'X', 'X')");
    tr.Commit();
  }
  EXPECT_EQ(ReadCompanyStartDate(path), std::nullopt) << "no date";
  EXPECT_THROW(ReadCompanyStartDate(dir.File("none.fdb")), db::DbError);
}

}  // namespace
}  // namespace devir
