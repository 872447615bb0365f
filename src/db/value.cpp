/*
 * Converts between the kinds a Value can hold and their text. Decimal keeps a scaled int64 whose
 * scale must lie in 0 to 18 (Pow10 throws outside that) and rounds half away from zero whenever
 * digits are dropped; Date goes through std::chrono civil days and Time through ten-thousandths of
 * a second. The As... methods switch on the held kind, parse Text with Decimal::Parse or
 * Date::Parse, and throw std::runtime_error through Cannot for kinds they refuse. Equality
 * compares Decimal with Integer by numeric value and everything else exactly.
 */
#include "db/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace devir::db {

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is POSIX; the date follows the process's local time zone.
  localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}
namespace {

constexpr int64_t kPow10[] = {1,
                              10,
                              100,
                              1000,
                              10000,
                              100000,
                              1000000,
                              10000000,
                              100000000,
                              1000000000,
                              10000000000,
                              100000000000,
                              1000000000000,
                              10000000000000,
                              100000000000000,
                              1000000000000000,
                              10000000000000000,
                              100000000000000000,
                              1000000000000000000};

int64_t Pow10(int n) {
  // 10^18 is the largest power of ten an int64_t holds.
  if (n < 0 || n > 18) throw std::out_of_range("decimal scale out of range: " + std::to_string(n));
  return kPow10[n];
}

[[noreturn]] void Cannot(const char* what, const Value& v) {
  throw std::runtime_error(std::string("cannot read \"") + v.AsString() + "\" as " + what);
}

}  // namespace

double Decimal::ToDouble() const {
  // Example: {125000, 4} gives 125000 / 10000 = 12.5; very large units lose precision as a double.
  return static_cast<double>(units) / static_cast<double>(Pow10(scale));
}

std::string Decimal::ToString() const {
  const bool negative = units < 0;
  // Negating in uint64_t yields the magnitude even for the smallest int64_t, whose negation would
  // overflow int64_t.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string digits = std::to_string(magnitude);
  if (scale > 0) {
    // Too few digits are left-padded so one digit stays before the point: {1, 4} gives "00001" and
    // then "0.0001".
    if (digits.size() <= static_cast<size_t>(scale))
      digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(scale), ".");
  }
  return negative ? "-" + digits : digits;
}

Decimal Decimal::Rescaled(int newScale) const {
  // Raising the scale multiplies: {125, 2} at scale 4 is {12500, 4}.
  if (newScale >= scale) return {units * Pow10(newScale - scale), newScale};
  const int64_t div = Pow10(scale - newScale);
  int64_t q = units / div;
  const int64_t r = units % div;
  // Truncating division, then one step away from zero when the dropped remainder is at least half:
  // {-125, 2} at scale 1 gives q = -12, r = -5, 2*5 >= 10, so -13 (-1.3).
  if (2 * (r < 0 ? -r : r) >= div) q += units < 0 ? -1 : 1;
  return {q, newScale};
}

Decimal Decimal::FromDouble(double v, int scale) {
  const double scaled = v * static_cast<double>(Pow10(scale));
  return {static_cast<int64_t>(std::round(scaled)), scale};  // std::round: half away from zero
}

Decimal Decimal::Parse(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  // One sign may precede the digits; a second sign is rejected by the loop.
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t units = 0;
  // scale stays -1 until a '.' is seen and then counts the digits after it: "12.50" gives units
  // 1250, scale 2; "12." gives scale 0.
  int scale = -1;
  bool any = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '.' && scale < 0) {
      scale = 0;
    } else if (c >= '0' && c <= '9') {
      units = units * 10 + (c - '0');
      if (scale >= 0) ++scale;
      any = true;
    } else if (c == ' ') {
      // A space ends the number; the check below allows only further spaces after it.
      break;
    } else {
      // Any other character, including a second '.', marks the text as not a number.
      any = false;
      break;
    }
  }
  while (i < n && text[i] == ' ') ++i;
  // Empty text, a bare sign or a lone "." leave any false.
  if (!any || i != n) throw std::runtime_error("not a number: \"" + text + "\"");
  return {negative ? -units : units, scale < 0 ? 0 : scale};
}

bool Decimal::operator==(const Decimal& o) const {
  const int s = std::max(scale, o.scale);
  // Both sides are raised to the larger scale first: 1.50 {150, 2} against 1.5 {15, 1} compares
  // 150 with 150.
  return Rescaled(s).units == o.Rescaled(s).units;
}

std::chrono::sys_days Date::Days() const {
  return std::chrono::sys_days(std::chrono::year_month_day(
      std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
      std::chrono::day(static_cast<unsigned>(day))));
}

Date Date::FromDays(std::chrono::sys_days d) {
  const std::chrono::year_month_day ymd(d);
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string Date::ToString() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

Date Date::Parse(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // A count of 3 means nothing followed the day; a trailing character makes it 4 and the text is
  // rejected.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3) {
    const std::chrono::year_month_day ymd{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // ok() rejects impossible dates such as 2026-02-30.
    if (ymd.ok()) return {y, m, d};
  }
  throw std::runtime_error("not a date (YYYY-MM-DD): \"" + text + "\"");
}

std::string Time::ToString() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", Hour(), Minute(), Second());
  return buf;
}

std::string Timestamp::ToString() const { return date.ToString() + " " + time.ToString(); }

int64_t Value::AsInt64(int64_t fallback) const {
  switch (GetKind()) {
    case Kind::Null:
      return fallback;
    case Kind::Integer:
      return std::get<int64_t>(v_);
    case Kind::Decimal:
      // Decimals and numeric text round to whole numbers half away from zero: "2.5" gives 3,
      // "-2.5" gives -3.
      return std::get<Decimal>(v_).Rescaled(0).units;
    case Kind::Double:
      return static_cast<int64_t>(std::llround(std::get<double>(v_)));
    case Kind::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Kind::Text: {
      const Decimal d = Decimal::Parse(std::get<std::string>(v_));
      return d.Rescaled(0).units;
    }
    default:
      Cannot("an integer", *this);
  }
}

double Value::AsDouble(double fallback) const {
  switch (GetKind()) {
    case Kind::Null:
      return fallback;
    case Kind::Integer:
      return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Decimal:
      return std::get<Decimal>(v_).ToDouble();
    case Kind::Double:
      return std::get<double>(v_);
    case Kind::Text:
      return Decimal::Parse(std::get<std::string>(v_)).ToDouble();
    default:
      Cannot("a number", *this);
  }
}

Decimal Value::AsDecimal() const {
  switch (GetKind()) {
    case Kind::Null:
      return {};
    case Kind::Integer:
      return {std::get<int64_t>(v_), 0};
    case Kind::Decimal:
      return std::get<Decimal>(v_);
    case Kind::Double:
      // A double becomes a decimal with four places: 1.23456 gives {12346, 4}.
      return Decimal::FromDouble(std::get<double>(v_), 4);
    case Kind::Text:
      return Decimal::Parse(std::get<std::string>(v_));
    default:
      Cannot("a decimal", *this);
  }
}

std::string Value::AsString() const {
  switch (GetKind()) {
    case Kind::Null:
      return "";
    case Kind::Integer:
      return std::to_string(std::get<int64_t>(v_));
    case Kind::Decimal:
      return std::get<Decimal>(v_).ToString();
    case Kind::Double: {
      char buf[32];
      // %.15g writes up to 15 significant digits and drops trailing zeros.
      std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
      return buf;
    }
    case Kind::Text:
      return std::get<std::string>(v_);
    case Kind::Bytes:
      return std::get<Bytes>(v_).data;
    case Kind::Date:
      return std::get<Date>(v_).ToString();
    case Kind::Time:
      return std::get<Time>(v_).ToString();
    case Kind::Timestamp:
      return std::get<Timestamp>(v_).ToString();
    case Kind::Boolean:
      return std::get<bool>(v_) ? "TRUE" : "FALSE";
  }
  return "";
}

const std::string& Value::Text() const {
  if (GetKind() == Kind::Text) return std::get<std::string>(v_);
  if (GetKind() == Kind::Bytes) return std::get<Bytes>(v_).data;
  Cannot("text", *this);
}

Date Value::AsDate() const {
  switch (GetKind()) {
    case Kind::Date:
      return std::get<Date>(v_);
    case Kind::Timestamp:
      return std::get<Timestamp>(v_).date;
    case Kind::Text:
      return Date::Parse(std::get<std::string>(v_));
    default:
      Cannot("a date", *this);
  }
}

Time Value::AsTime() const {
  switch (GetKind()) {
    case Kind::Time:
      return std::get<Time>(v_);
    case Kind::Timestamp:
      return std::get<Timestamp>(v_).time;
    default:
      Cannot("a time", *this);
  }
}

Timestamp Value::AsTimestamp() const {
  switch (GetKind()) {
    case Kind::Timestamp:
      return std::get<Timestamp>(v_);
    case Kind::Date:
      // A date alone becomes midnight of that day.
      return {std::get<Date>(v_), {}};
    default:
      Cannot("a timestamp", *this);
  }
}

bool Value::AsBool() const {
  switch (GetKind()) {
    case Kind::Null:
      // Text is not parsed here, so "1" or "TRUE" as text throws.
      return false;
    case Kind::Boolean:
      return std::get<bool>(v_);
    case Kind::Integer:
      return std::get<int64_t>(v_) != 0;
    default:
      Cannot("a boolean", *this);
  }
}

bool Value::operator==(const Value& o) const {
  if (GetKind() == Kind::Decimal || o.GetKind() == Kind::Decimal) {
    // A NULL against a Decimal equals only another NULL.
    if (IsNull() || o.IsNull()) return IsNull() && o.IsNull();
    // Integer and Decimal compare by value (5 equals 5.00); a Decimal against any other kind falls
    // through to the variant comparison, where differing kinds are unequal.
    if ((GetKind() == Kind::Decimal || GetKind() == Kind::Integer) &&
        (o.GetKind() == Kind::Decimal || o.GetKind() == Kind::Integer))
      return AsDecimal() == o.AsDecimal();
  }
  return v_ == o.v_;
}

}  // namespace devir::db
