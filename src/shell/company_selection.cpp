/*
 * Backs the company selection of the transfer window. Each change of the source or target selector
 * looks the code up in the listed companies and then in all companies, signs the user in against
 * that company's USERS table until they succeed, give up or the database fails, and reads the
 * company's FIRMA.DEVIRTARIHI as its period start. The transfer date follows from those dates and
 * the run kind: a cards run takes the first of the target's period-start month, a movement run
 * takes MovementRunDate unless the user typed another valid date. UpdateStartButton runs after
 * every change, so the start button follows both sides' ready flags, the new company code and the
 * date's validity.
 */
#include "shell/company_selection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "db/database.h"
#include "shell/name_value.h"
#include "shell/server_account.h"
#include "shell/suite_cipher.h"
#include "shell/turkish_upper.h"

namespace devir {
namespace {

// Every byte at or below a space counts as blank, control characters included, and an empty string
// is blank.
bool IsBlank(std::string_view s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

// Digits only, between `minDigits` and `maxDigits` of them.
std::optional<int> Number(std::string_view text, size_t minDigits, size_t maxDigits) {
  // The length is checked before any digit, so with the limits used below (at most four digits)
  // the value cannot overflow an int.
  if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "01.01.2026", as the date field shows it.
std::string DisplayDate(db::Date date) {
  // "dd.mm.yyyy" takes ten characters plus the terminator; snprintf truncates rather than overruns
  // if a field is wider.
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
  return text;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<db::Date> ParseTransferDate(std::string_view text) {
  text = Trimmed(text);
  // The first of '.', '-' or '/' fixes the separator; exactly one more of the same kind must
  // follow, with no other separator between or after, so "1.1-2026", "1.1-2.2026" and "1.1.2026.5"
  // are all refused.
  const size_t first = text.find_first_of(".-/");
  if (first == std::string_view::npos) return std::nullopt;
  const char separator = text[first];
  const size_t second = text.find(separator, first + 1);
  if (second == std::string_view::npos || text.find_first_of(".-/", second + 1) != text.npos ||
      text.find_first_of(".-/", first + 1) != second)
    return std::nullopt;
  const std::string_view a = text.substr(0, first);
  const std::string_view b = text.substr(first + 1, second - first - 1);
  const std::string_view c = text.substr(second + 1);
  // A year always has four digits: "1.1.26" is incomplete, not the year 26.
  std::optional<int> year, month, day;
  // '-' means year-month-day ("2026-01-15"); '.' and '/' mean day.month.year ("15.01.2026").
  if (separator == '-') {
    year = Number(a, 4, 4), month = Number(b, 1, 2), day = Number(c, 1, 2);
  } else {
    day = Number(a, 1, 2), month = Number(b, 1, 2), year = Number(c, 4, 4);
  }
  // Four digits still allow "0000", which is refused here.
  if (!year || !month || !day || *year < 1) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year),
                                        std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  // The calendar check refuses dates such as "30.02.2026", "1.13.2026" and a day of 0.
  if (!ymd.ok()) return std::nullopt;
  return db::Date{*year, *month, *day};
}

namespace {

std::string ErrorClassName(const std::exception& e) {
  return dynamic_cast<const db::DbError*>(&e) != nullptr ? "DbError" : "Error";
}

}  // namespace

std::string TransferRightName() {
  char name[32];
  // SignIn looks for this key among the name=value lines of USERS.ACCESS to find the transfer
  // right.
  std::snprintf(name, sizeof name, "%d_%d_%dS", 15, 0, 0);
  return name;
}

std::string DatabaseInUseMessage(std::string_view database, std::string_view path) {
  return std::string(database) + " kullanımda: " + std::string(path) +
         "\r\nBu veri tabanını başka bir program açık tutuyor; o program kapandıktan sonra "
         "yeniden deneyin.";
}

// Appends the error's class name and database code to its text, on a line of their own.
std::string DatabaseErrorDetail(const db::DbError& error) {
  return std::string(error.what()) + "\r\n(" + ErrorClassName(error) + " " +
         std::to_string(error.Code()) + ")";
}

SignInResult SignIn(const std::string& userName, const std::string& password,
                    const std::string& companyPath, SelectionDialogs& dialogs,
                    const HostEnvironment& host, std::string_view database) {
  try {
    // The company is opened with ServerAccount, not with the typed credentials; these are only
    // compared with the USERS rows below.
    db::Attachment company =
        db::Attachment::Open(ResolveServerPath(companyPath, host), ServerAccount());
    db::Transaction tr(company);
    // A name as the user typed it: its Turkish capitals first, then its plain ones.
    const std::vector<std::string> names = TypedNameForms(userName);
    db::Statement users(tr, "SELECT ID, USERNAME, PASWORD, ACCESS FROM USERS");
    db::Cursor rows = users.Open();
    std::optional<size_t> found;  // which of `names` the row read into `result` matched
    SignInResult result;
    while (rows.Next()) {
      const std::string stored = rows["USERNAME"].AsString();
      const auto form = std::find(names.begin(), names.end(), stored);
      // Among rows matching one of the name's forms, the first row of the earliest form decides: a
      // later row is skipped unless it matches a form earlier than the one already found.
      if (form == names.end() || (found && *found <= size_t(form - names.begin()))) continue;
      found = size_t(form - names.begin());
      const std::string held = DecodeStoredPassword(rows["PASWORD"].AsString());
      const std::vector<std::string> passwords = TypedNameForms(password);
      // The stored password is decoded and compared with every form of the typed password, as the
      // name was.
      result.ok = std::find(passwords.begin(), passwords.end(), held) != passwords.end();
      result.userId = result.ok ? rows["ID"].AsInt() : -1;
      result.userName = result.ok ? stored : std::string();
      result.password = result.ok ? held : std::string();
      const std::string right =
          LineValue(SplitLines(rows["ACCESS"].AsString()), TransferRightName());
      // An absent or empty right counts as granted; otherwise IsTrueWord decides. This is set even
      // when the password was wrong, so callers look at ok first.
      result.authorized = right.empty() || IsTrueWord(right);
    }
    return result;
  } catch (const db::DbError& e) {
    // A file held by another process is reported once here, and inUse tells callers to stop
    // asking.
    if (db::FileHeldByAnotherProcess(e)) {
      dialogs.ShowMessageBox(kErrorCaption, DatabaseInUseMessage(database, companyPath));
      SignInResult inUse;
      inUse.inUse = true;
      return inUse;
    }
    const std::string where = std::string(database) + ": " + companyPath;
    // An I/O error is reported as a missing company file; any other database error as a failure to
    // read it. Both end with error set.
    dialogs.ShowErrorBox(kErrorCaption,
                         e.Code() == db::codes::kIoError
                             ? std::string(kCompanyFileMissingMessage) + "\r\n" + where
                             : "Kullanıcı denetlenemedi, veri tabanı okunamadı.\r\n" + where,
                         DatabaseErrorDetail(e));
  } catch (const std::exception& e) {
    // Errors from outside the database are shown with the class name "Error" and their text.
    dialogs.ShowMessageBox(kErrorCaption, ErrorClassName(e) + "\r\n" + e.what());
  }
  SignInResult failed;
  failed.error = true;
  return failed;
}

std::optional<db::Date> ReadCompanyStartDate(const std::string& companyPath) {
  // The path is opened as given, without ResolveServerPath, and a failure to open it is not caught
  // here.
  db::Attachment company = db::Attachment::Open(companyPath, ServerAccount());
  db::Transaction tr(company);
  // A company database without its own FIRMA row or date leaves the date unknown.
  try {
    db::Statement query(tr, "SELECT * FROM FIRMA");
    db::Cursor rows = query.Open();
    if (!rows.Next()) return std::nullopt;
    // A negative index means the column is absent, which leaves the date unknown like a NULL does.
    const int column = rows.Find("DEVIRTARIHI");
    if (column < 0 || rows[static_cast<size_t>(column)].IsNull()) return std::nullopt;
    return rows[static_cast<size_t>(column)].AsDate();
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

FoundCompany FindCompanyPath(const CompanyList& listed, const CompanyList& all,
                             std::string_view kod) {
  if (kod.empty()) return {};
  // A listed company whose path is empty falls through to the full list, whose row is returned
  // even when its path is empty too.
  if (const Company* row = listed.Find(kod)) {
    std::string path = row->Path();
    if (!path.empty()) return {std::move(path), row};
  }
  if (const Company* row = all.Find(kod)) return {row->Path(), row};
  return {};
}

db::Date FirstOfMonth(db::Date date) { return {date.year, date.month, 1}; }

// With a known source start, the first of the same month a year later: 15.03.2025 gives
// 01.03.2026. Without one, the first of today's month.
db::Date NextPeriodStart(const std::optional<db::Date>& sourcePeriodStart, db::Date today) {
  if (!sourcePeriodStart) return FirstOfMonth(today);
  return {sourcePeriodStart->year + 1, sourcePeriodStart->month, 1};
}

bool FarFromNextPeriod(db::Date date, const std::optional<db::Date>& sourcePeriodStart,
                       db::Date today) {
  const db::Date next = NextPeriodStart(sourcePeriodStart, today);
  // Months counted as year*12+month: against 01.01.2026, 01.01.2027 is 12 months away and not far,
  // 01.02.2027 is 13 and far.
  const long months = (long(date.year) * 12 + date.month) - (long(next.year) * 12 + next.month);
  return months > 12 || months < -12;
}

std::optional<db::Date> ValidateTransferDate(std::string_view text) {
  const std::optional<db::Date> date = ParseTransferDate(text);
  if (!date) return std::nullopt;
  // The day is dropped: "15.03.2026" becomes 01.03.2026.
  return FirstOfMonth(*date);
}

// initialDate_ is kept for CardsRunDate when no target period start is known; today_ holds the
// same date until SetMovementRun supplies one.
CompanySelection::CompanySelection(const CompanyList& listed, const CompanyList& all,
                                   SelectionDialogs& dialogs, HostEnvironment host,
                                   db::Date transferDate)
    : listed_(listed),
      all_(all),
      dialogs_(dialogs),
      host_(std::move(host)),
      initialDate_(transferDate),
      transferDate_(transferDate),
      today_(transferDate) {}

// Asks until the user signs in with the transfer right or gives up: a wrong name or password,
// or a user without the right, is said and the dialog shown again for the same company with the
// name typed offered, so that a typing error costs no more than typing again.
SignInResult CompanySelection::SignInTo(Side& side, const Company* row, std::string_view label,
                                        std::string_view database, const Side& other) {
  // The first prompt offers the company's name (empty without a row) and the other side's user
  // name.
  SignInPrompt prompt{label, side.selector, row != nullptr ? row->adi : std::string(), other.user};
  for (;;) {
    const std::optional<Credentials> typed = dialogs_.AskCredentials(prompt);
    // Cancelling the dialog returns a default-constructed result.
    if (!typed) return {};
    const SignInResult signIn =
        SignIn(typed->userName, typed->password, side.path, dialogs_, host_, database);
    if (signIn.inUse) return signIn;  // said so
    if (!signIn.ok) {
      dialogs_.ShowMessageBox(kErrorCaption, kWrongCredentialsMessage);
      // Wrong credentials clear what the side held; a database failure, already reported by
      // SignIn, ends the loop, otherwise the dialog is shown again.
      side.user.clear();
      side.password.clear();
      if (signIn.error) return signIn;
    } else {
      // Correct credentials are kept even without the transfer right; the user is told and asked
      // again.
      side.user = signIn.userName;
      side.password = signIn.password;
      if (signIn.authorized) return signIn;
      dialogs_.ShowMessageBox(kErrorCaption, kNoTransferRightMessage);
    }
    prompt.userName = typed->userName;
  }
}

// Clearing a selector is a change of its value: the handler runs again with "".
void CompanySelection::SourceChanged(const std::string& kod) {
  source_.selector = kod;
  source_.ready = false;
  // The same code on both sides is refused, and the handler reruns with "", which is never
  // compared, so the recursion stops there.
  if (!kod.empty() && kod == target_.selector) {
    dialogs_.ShowMessageBox(kErrorCaption, kSameCompanyMessage);
    source_.path.clear();
    SourceChanged("");
    return;
  }
  const FoundCompany found = FindCompanyPath(listed_, all_, kod);
  source_.path = found.path;
  // The company name and hidden flag change only when a row was found; with no row they keep their
  // previous values.
  if (found.row != nullptr) {
    sourceCompanyName_ = found.row->adi;
    sourceHidden_ = found.row->gizle;
  }
  if (source_.path.empty()) {
    UpdateStartButton();
    return;
  }
  const SignInResult signIn = SignInTo(source_, found.row, kSourceSide, kSourceDatabase, target_);
  // A cancelled, refused or failed sign-in clears the selection by rerunning the handler with "".
  if (!signIn.authorized) {
    source_.path.clear();
    SourceChanged("");
    return;
  }
  sourcePeriodStart_ = ReadCompanyStartDate(source_.path);
  source_.ready = true;
  // A movement run's date follows the new source's period unless the user typed a different date.
  if (movementRun_ && !transferDateTyped_) transferDate_ = MovementRunDate();
  UpdateStartButton();
}

void CompanySelection::TargetChanged(const std::string& kod) {
  target_.selector = kod;
  target_.ready = false;
  if (!kod.empty() && kod == source_.selector) {
    dialogs_.ShowMessageBox(kErrorCaption, kSameCompanyMessage);
    target_.path.clear();
    TargetChanged("");
    return;
  }
  const FoundCompany found = FindCompanyPath(listed_, all_, kod);
  target_.path = found.path;
  if (!target_.path.empty()) {
    const SignInResult signIn = SignInTo(target_, found.row, kTargetSide, kTargetDatabase, source_);
    // The user id is taken before the right is checked, so a failed sign-in stores whatever id its
    // result holds.
    targetUserId_ = signIn.userId;
    if (!signIn.authorized) {
      target_.path.clear();
      TargetChanged("");
      return;
    }
    targetPeriodStart_ = ReadCompanyStartDate(target_.path);
    target_.ready = true;
  }
  // A cards run's date is recomputed on every target change, clearing included.
  if (!movementRun_) transferDate_ = CardsRunDate();
  UpdateStartButton();
}

void CompanySelection::SetNewCompanyCode(const std::string& code) {
  newCompanyCode_ = code;
  UpdateStartButton();
}

void CompanySelection::SetMovementRun(bool movementRun, db::Date today) {
  movementRun_ = movementRun;
  today_ = today;
  // Switching the kind resets the date to that kind's default and forgets any typed date.
  transferDate_ = movementRun ? MovementRunDate() : CardsRunDate();
  transferDateValid_ = true;
  transferDateTyped_ = false;
  UpdateStartButton();
}

bool CompanySelection::SetTransferDateText(std::string_view text) {
  // In a cards run the date cannot be typed: nothing changes and false is returned.
  if (!movementRun_) return false;
  const std::optional<db::Date> date = ValidateTransferDate(text);
  transferDateValid_ = date.has_value();
  if (date) {
    transferDate_ = *date;
    // Typing the default date back counts as not typed, so the date again follows a new source.
    transferDateTyped_ = *date != MovementRunDate();
  }
  UpdateStartButton();
  return transferDateValid_;
}

bool CompanySelection::TransferDateFar() const {
  return movementRun_ && transferDateValid_ &&
         FarFromNextPeriod(transferDate_, sourcePeriodStart_, today_);
}

std::string CompanySelection::FarTransferDateQuestion() const {
  return "Devir tarihi " + DisplayDate(transferDate_) +
         ", devredilecek firmanın döneminden sonraki dönemin başından (" +
         DisplayDate(MovementRunDate()) + ") bir yıldan daha uzak.\r\nBu tarihle devam edilsin mi?";
}

db::Date CompanySelection::CardsRunDate() const {
  // A target period start of 15.09.2025 gives 01.09.2025.
  return FirstOfMonth(targetPeriodStart_.value_or(initialDate_));
}

void CompanySelection::UpdateStartButton() {
  // A movement run needs a non-blank new code and a valid date and ignores the target; a cards run
  // needs a ready target.
  startEnabled_ = source_.ready &&
                  (movementRun_ ? !IsBlank(newCompanyCode_) && transferDateValid_ : target_.ready);
}

}  // namespace devir
