#include "shell/company_selection.h"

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

bool IsBlank(std::string_view s) {
  for (unsigned char c : s)
    if (c > ' ') return false;
  return true;
}

// Digits only, between `minDigits` and `maxDigits` of them.
std::optional<int> Number(std::string_view text, size_t minDigits, size_t maxDigits) {
  if (text.size() < minDigits || text.size() > maxDigits) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<db::Date> ParseTransferDate(std::string_view text) {
  text = Trimmed(text);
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
  if (separator == '-') {
    year = Number(a, 4, 4), month = Number(b, 1, 2), day = Number(c, 1, 2);
  } else {
    day = Number(a, 1, 2), month = Number(b, 1, 2), year = Number(c, 4, 4);
  }
  if (!year || !month || !day || *year < 1) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year),
                                        std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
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
  std::snprintf(name, sizeof name, "%d_%d_%dS", 15, 0, 0);
  return name;
}

std::string DatabaseInUseMessage(std::string_view database, std::string_view path) {
  return std::string(database) + " kullanımda: " + std::string(path) +
         "\r\nBu veri tabanını başka bir program açık tutuyor; o program kapandıktan sonra "
         "yeniden deneyin.";
}

std::string DatabaseErrorDetail(const db::DbError& error) {
  return std::string(error.what()) + "\r\n(" + ErrorClassName(error) + " " +
         std::to_string(error.Code()) + ")";
}

SignInResult SignIn(const std::string& userName, const std::string& password,
                    const std::string& companyPath, SelectionDialogs& dialogs,
                    const HostEnvironment& host, std::string_view database) {
  try {
    db::Attachment company =
        db::Attachment::Open(ResolveServerPath(companyPath, host), ServerAccount());
    db::Transaction tr(company);
    // The name is compared here, exactly: letter case and trailing blanks count.
    db::Statement users(tr, "SELECT ID, USERNAME, PASWORD, ACCESS FROM USERS");
    db::Cursor rows = users.Open();
    while (rows.Next()) {
      if (rows["USERNAME"].AsString() != userName) continue;
      SignInResult result;
      result.ok = DecodeStoredPassword(rows["PASWORD"].AsString()) == password;
      result.userId = result.ok ? rows["ID"].AsInt() : -1;
      const std::string right =
          LineValue(SplitLines(rows["ACCESS"].AsString()), TransferRightName());
      result.authorized = right.empty() || IsTrueWord(right);
      return result;
    }
    return {};
  } catch (const db::DbError& e) {
    if (db::FileHeldByAnotherProcess(e)) {
      dialogs.ShowMessageBox(kErrorCaption, DatabaseInUseMessage(database, companyPath));
      SignInResult inUse;
      inUse.inUse = true;
      return inUse;
    }
    const std::string where = std::string(database) + ": " + companyPath;
    dialogs.ShowErrorBox(kErrorCaption,
                         e.Code() == db::codes::kIoError
                             ? std::string(kCompanyFileMissingMessage) + "\r\n" + where
                             : "Kullanıcı denetlenemedi, veri tabanı okunamadı.\r\n" + where,
                         DatabaseErrorDetail(e));
  } catch (const std::exception& e) {
    dialogs.ShowMessageBox(kErrorCaption, ErrorClassName(e) + "\r\n" + e.what());
  }
  return {};
}

std::optional<db::Date> ReadCompanyStartDate(const std::string& companyPath) {
  db::Attachment company = db::Attachment::Open(companyPath, ServerAccount());
  db::Transaction tr(company);
  // A company database without its own FIRMA row or date leaves the date unknown.
  try {
    db::Statement query(tr, "SELECT * FROM FIRMA");
    db::Cursor rows = query.Open();
    if (!rows.Next()) return std::nullopt;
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
  if (const Company* row = listed.Find(kod)) {
    std::string path = row->Path();
    if (!path.empty()) return {std::move(path), row};
  }
  if (const Company* row = all.Find(kod)) return {row->Path(), row};
  return {};
}

db::Date FirstOfMonth(db::Date date) { return {date.year, date.month, 1}; }

std::optional<db::Date> ValidateTransferDate(std::string_view text) {
  const std::optional<db::Date> date = ParseTransferDate(text);
  if (!date) return std::nullopt;
  return FirstOfMonth(*date);
}

CompanySelection::CompanySelection(const CompanyList& listed, const CompanyList& all,
                                   SelectionDialogs& dialogs, HostEnvironment host,
                                   db::Date transferDate)
    : listed_(listed),
      all_(all),
      dialogs_(dialogs),
      host_(std::move(host)),
      initialDate_(transferDate),
      transferDate_(transferDate) {}

std::optional<Credentials> CompanySelection::AskCredentials() {
  auto typed = dialogs_.AskCredentials();
  // Every typed character reaches the check upper-cased, whichever front end asked.
  if (typed) typed = Credentials{TurkishUpper(typed->userName), TurkishUpper(typed->password)};
  return typed;
}

// Clearing a selector is a change of its value: the handler runs again with "".
void CompanySelection::SourceChanged(const std::string& kod) {
  source_.selector = kod;
  source_.ready = false;
  if (!kod.empty() && kod == target_.selector) {
    dialogs_.ShowMessageBox(kErrorCaption, kSameCompanyMessage);
    source_.path.clear();
    SourceChanged("");
    return;
  }
  const FoundCompany found = FindCompanyPath(listed_, all_, kod);
  source_.path = found.path;
  if (found.row != nullptr) {
    sourceCompanyName_ = found.row->adi;
    sourceHidden_ = found.row->gizle;
  }
  if (source_.path.empty()) {
    UpdateStartButton();
    return;
  }
  const auto credentials = AskCredentials();
  if (!credentials) {
    source_.path.clear();
    SourceChanged("");
    return;
  }
  const SignInResult signIn = SignIn(credentials->userName, credentials->password, source_.path,
                                     dialogs_, host_, kSourceDatabase);
  if (!signIn.ok) {
    if (!signIn.inUse) dialogs_.ShowMessageBox(kErrorCaption, kWrongCredentialsMessage);
    source_.path.clear();
    source_.user.clear();
    source_.password.clear();
    SourceChanged("");
    return;
  }
  source_.user = credentials->userName;
  source_.password = credentials->password;
  if (!signIn.authorized) {
    dialogs_.ShowMessageBox(kErrorCaption, kNoTransferRightMessage);
    source_.path.clear();
    SourceChanged("");
    return;
  }
  sourcePeriodStart_ = ReadCompanyStartDate(source_.path);
  source_.ready = true;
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
  target_.path = FindCompanyPath(listed_, all_, kod).path;
  if (!target_.path.empty()) {
    const auto credentials = AskCredentials();
    if (!credentials) {
      target_.path.clear();
      TargetChanged("");
    } else {
      const SignInResult signIn = SignIn(credentials->userName, credentials->password, target_.path,
                                         dialogs_, host_, kTargetDatabase);
      targetUserId_ = signIn.userId;
      if (!signIn.ok) {
        if (!signIn.inUse) dialogs_.ShowMessageBox(kErrorCaption, kWrongCredentialsMessage);
        target_.path.clear();
        target_.user.clear();
        target_.password.clear();
        TargetChanged("");
        return;
      }
      target_.user = credentials->userName;
      target_.password = credentials->password;
      if (!signIn.authorized) {
        dialogs_.ShowMessageBox(kErrorCaption, kNoTransferRightMessage);
        target_.path.clear();
        TargetChanged("");
        return;
      }
      targetPeriodStart_ = ReadCompanyStartDate(target_.path);
      target_.ready = true;
    }
  }
  if (!movementRun_) transferDate_ = CardsRunDate();
  UpdateStartButton();
}

void CompanySelection::SetNewCompanyCode(const std::string& code) {
  newCompanyCode_ = code;
  UpdateStartButton();
}

void CompanySelection::SetMovementRun(bool movementRun, db::Date today) {
  movementRun_ = movementRun;
  transferDate_ = movementRun ? FirstOfMonth(today) : CardsRunDate();
  transferDateValid_ = true;
  UpdateStartButton();
}

bool CompanySelection::SetTransferDateText(std::string_view text) {
  if (!movementRun_) return false;
  const std::optional<db::Date> date = ValidateTransferDate(text);
  transferDateValid_ = date.has_value();
  if (date) transferDate_ = *date;
  UpdateStartButton();
  return transferDateValid_;
}

db::Date CompanySelection::CardsRunDate() const {
  return FirstOfMonth(targetPeriodStart_.value_or(initialDate_));
}

void CompanySelection::UpdateStartButton() {
  startEnabled_ = source_.ready &&
                  (movementRun_ ? !IsBlank(newCompanyCode_) && transferDateValid_ : target_.ready);
}

}  // namespace devir
