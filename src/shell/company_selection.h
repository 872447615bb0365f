// Choosing the source and target companies of a transfer: each pick asks for a suite user name
// and password, checks them and the transfer right against that company's USERS, and reads the
// company's period start. Both front ends drive one CompanySelection and answer its dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/error.h"
#include "db/value.h"
#include "shell/integration_database.h"
#include "shell/server_path.h"

namespace devir {

// Message texts of a selection (caption "Hata").
inline constexpr std::string_view kErrorCaption = "Hata";
inline constexpr std::string_view kSameCompanyMessage =
    "Devredilecek ve Yeni Çalışılacak Firmalar Aynı Olamaz!";
inline constexpr std::string_view kWrongCredentialsMessage = "Hatalı Kullanıcı Adı yada Şifresi!";
inline constexpr std::string_view kNoTransferRightMessage = "Devir İşlemi İçin Yetkiniz Yok!";
inline constexpr std::string_view kCompanyFileMissingMessage =
    "Firma dosyası bulunamadı!\r\nDosyanın varlığını kontrol edip yeniden deneyin.";

// Names of the databases a message may be about.
inline constexpr std::string_view kCompanyDatabase = "Firma veri tabanı";
inline constexpr std::string_view kCompanyListDatabase = "Firma listesi";
inline constexpr std::string_view kSourceDatabase = "Devir yapılacak firmanın veri tabanı";
inline constexpr std::string_view kTargetDatabase = "Yeni çalışılacak firmanın veri tabanı";

// The right a user needs in USERS.ACCESS.
std::string TransferRightName();  // "15_0_0S"

struct Credentials {
  std::string userName;
  std::string password;
};

// What the sign-in dialog says and offers.
struct SignInPrompt {
  std::string_view side;    // the selector's label: "Devir Yapılacak Firma", ...
  std::string code;         // the company signed in to
  std::string companyName;  // its FIRMA.ADI
  std::string userName;     // offered: the name that failed, or the other company's user
  bool operator==(const SignInPrompt&) const = default;
};
inline constexpr std::string_view kSourceSide = "Devir Yapılacak Firma";
inline constexpr std::string_view kTargetSide = "Yeni Çalışılacak Firma";

// What a selection asks of its front end.
class SelectionDialogs {
 public:
  virtual ~SelectionDialogs() = default;
  // The sign-in dialog "Kullanıcı Bilgileri" for the company of `prompt`; nullopt when
  // cancelled.
  virtual std::optional<Credentials> AskCredentials(const SignInPrompt& prompt) = 0;
  virtual void ShowMessageBox(std::string_view caption, std::string_view text) = 0;
  // One box for an error: `text` says which database and what failed, `detail` is the
  // database's own text. A front end without a details area shows both, one after the other.
  virtual void ShowErrorBox(std::string_view caption, std::string_view text,
                            std::string_view detail) {
    ShowMessageBox(caption, std::string(text) + "\r\n" + std::string(detail));
  }
};

// A database another process holds open (an embedded engine locks the file it opens):
// "<database> kullanımda: <path>" and what to do.
std::string DatabaseInUseMessage(std::string_view database, std::string_view path);

// The database's own text of an error with its code, as the detail of a message.
std::string DatabaseErrorDetail(const db::DbError& error);

struct SignInResult {
  bool ok = false;  // the user exists and the password matches
  int userId = -1;
  bool authorized = false;  // holds the transfer right
  bool inUse = false;       // another process holds the company's file: not checked, said so
  bool error = false;       // the users could not be read: said so
  // When ok: the user's name and password as the company holds them.
  std::string userName;
  std::string password;
};

// Checks a user against the USERS table of the company at `companyPath` (after
// ResolveServerPath). The name and password are matched as typed, in each of their
// TypedNameForms; a name held in both forms signs in as its Turkish one. Database and other errors
// are shown through `dialogs` and give a result that is neither ok nor authorized; a database error
// names `database` (which company's database it is) and the path, with the database's text as
// detail; a file another process holds is said to be in use (and `inUse` set).
SignInResult SignIn(const std::string& userName, const std::string& password,
                    const std::string& companyPath, SelectionDialogs& dialogs,
                    const HostEnvironment& host, std::string_view database = kCompanyDatabase);

// FIRMA.DEVIRTARIHI of the company database at `companyPath`; nullopt when the table, the column
// or the value is missing. Connection errors propagate.
std::optional<db::Date> ReadCompanyStartDate(const std::string& companyPath);

struct FoundCompany {
  std::string path;              // "" when not found or without a path
  const Company* row = nullptr;  // the row found, for its ADI and GIZLE
};
// Looks `kod` up among the listed companies; when not found there or its path is empty, among
// all companies (hidden ones included).
FoundCompany FindCompanyPath(const CompanyList& listed, const CompanyList& all,
                             std::string_view kod);

db::Date FirstOfMonth(db::Date date);
// The start of the period after the source's: a year after the source's period start, on the
// first of its month; the first of `today`'s month while the source's start is unknown.
db::Date NextPeriodStart(const std::optional<db::Date>& sourcePeriodStart, db::Date today);
// A movement run's date more than a year away from NextPeriodStart (01.12.9999 for 01.12.2026):
// more likely a typing error than a period, so a run asks before it goes on.
bool FarFromNextPeriod(db::Date date, const std::optional<db::Date>& sourcePeriodStart,
                       db::Date today);
// A typed date: "15.03.2026" or "15/03/2026" (day and month of one or two digits) or
// "2026-03-15", blanks around it allowed; the year always has four digits. nullopt for a text
// that is not a whole, existing date ("31.02.2026", "15.13.2026", "1.1.26", "").
std::optional<db::Date> ParseTransferDate(std::string_view text);
// A typed transfer date moved to the first of its month; nullopt when the text is no date, which
// a run must not replace by a date of its own choosing.
std::optional<db::Date> ValidateTransferDate(std::string_view text);

class CompanySelection {
 public:
  struct Side {
    std::string selector;  // the code in the selector
    std::string path;      // the company database
    std::string user;      // as the company holds it
    std::string password;
    bool ready = false;  // signed in and authorized
  };

  // The lists and dialogs must outlive the selection. `transferDate` is the date field's
  // starting value.
  CompanySelection(const CompanyList& listed, const CompanyList& all, SelectionDialogs& dialogs,
                   HostEnvironment host, db::Date transferDate);

  // A selector's value changed (typed, picked or cleared).
  void SourceChanged(const std::string& kod);
  void TargetChanged(const std::string& kod);
  // The new-company code of a movement run (at most 10 characters in the window).
  void SetNewCompanyCode(const std::string& code);
  // The kind of run; a movement run moves the transfer date to NextPeriodStart (and follows the
  // source picked later until a date is typed), a cards run takes its target's again.
  void SetMovementRun(bool movementRun, db::Date today);
  // The date field of a movement run, as typed: a date moves TransferDate() to the first of its
  // month (true); any other text leaves TransferDate() as it was, marks the date invalid and
  // keeps the start button disabled until a date is typed (false). Ignored (false) in a cards
  // run, where the field is disabled and shows the target's period start.
  bool SetTransferDateText(std::string_view text);

  const Side& Source() const { return source_; }
  const Side& Target() const { return target_; }
  const std::string& SourceCompanyName() const { return sourceCompanyName_; }
  int SourceHidden() const { return sourceHidden_; }
  const std::optional<db::Date>& SourcePeriodStart() const { return sourcePeriodStart_; }
  int TargetUserId() const { return targetUserId_; }
  db::Date TransferDate() const { return transferDate_; }
  // False while a movement run's date field holds a text that is no date.
  bool TransferDateValid() const { return transferDateValid_; }
  const std::string& NewCompanyCode() const { return newCompanyCode_; }
  bool MovementRun() const { return movementRun_; }
  bool StartEnabled() const { return startEnabled_; }
  // A movement run's date FarFromNextPeriod, and the question that asks whether it is meant.
  bool TransferDateFar() const;
  std::string FarTransferDateQuestion() const;

 private:
  void UpdateStartButton();
  SignInResult SignInTo(Side& side, const Company* row, std::string_view label,
                        std::string_view database, const Side& other);
  db::Date MovementRunDate() const { return NextPeriodStart(sourcePeriodStart_, today_); }
  // A cards run's date: the first of the month of the period start of the last target signed in
  // to, or the field's starting value before any.
  db::Date CardsRunDate() const;

  const CompanyList& listed_;
  const CompanyList& all_;
  SelectionDialogs& dialogs_;
  HostEnvironment host_;

  Side source_;
  Side target_;
  std::string sourceCompanyName_;
  int sourceHidden_ = 0;
  std::optional<db::Date> sourcePeriodStart_;
  int targetUserId_ = -1;
  std::optional<db::Date> targetPeriodStart_;
  db::Date initialDate_;
  db::Date transferDate_;
  bool transferDateValid_ = true;
  bool transferDateTyped_ = false;  // a movement run's date other than MovementRunDate()
  db::Date today_;
  std::string newCompanyCode_;
  bool movementRun_ = false;
  bool startEnabled_ = false;
};

}  // namespace devir
