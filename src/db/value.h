// A typed database value. NUMERIC/DECIMAL travel as scaled integers so that an amount read from
// one database is written to another with the same digits; text is UTF-8; binary blobs are bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <variant>

namespace devir::db {

// units * 10^-scale, e.g. {125000, 4} is 12.5000.
struct Decimal {
  int64_t units = 0;
  int scale = 0;

  double ToDouble() const;
  std::string ToString() const;                    // "12.5000", "-0.0100"
  Decimal Rescaled(int newScale) const;            // half away from zero when digits are dropped
  static Decimal FromDouble(double v, int scale);  // half away from zero
  static Decimal Parse(const std::string& text);   // "12.50" -> {1250, 2}; throws on bad text
  bool operator==(const Decimal& o) const;         // by value: 1.50 == 1.5
};

struct Date {
  int year = 1900, month = 1, day = 1;

  std::chrono::sys_days Days() const;
  static Date FromDays(std::chrono::sys_days d);
  Date AddDays(int n) const { return FromDays(Days() + std::chrono::days(n)); }
  std::string ToString() const;                // 2026-01-31
  static Date Parse(const std::string& text);  // YYYY-MM-DD; throws on bad text
  auto operator<=>(const Date&) const = default;
};

// Today's date on this computer's clock.
Date Today();

// Time of day in ten-thousandths of a second, as Firebird keeps it.
struct Time {
  uint32_t fractions = 0;
  int Hour() const { return static_cast<int>(fractions / 36000000); }
  int Minute() const { return static_cast<int>(fractions / 600000 % 60); }
  int Second() const { return static_cast<int>(fractions / 10000 % 60); }
  static Time Of(int h, int m, int s, int tenThousandths = 0) {
    return {static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 10000 + tenThousandths)};
  }
  std::string ToString() const;  // 13:05:09
  auto operator<=>(const Time&) const = default;
};

struct Timestamp {
  Date date;
  Time time;
  std::string ToString() const;  // 2026-01-31 13:05:09
  auto operator<=>(const Timestamp&) const = default;
};

struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

class Value {
 public:
  enum class Kind { Null, Integer, Decimal, Double, Text, Bytes, Date, Time, Timestamp, Boolean };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(int64_t{v}) {}
  Value(long v) : v_(int64_t{v}) {}
  Value(long long v) : v_(int64_t{v}) {}
  Value(unsigned v) : v_(int64_t{v}) {}
  Value(unsigned long v) : v_(static_cast<int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(bool v) : v_(v) {}
  Value(Decimal v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(Bytes v) : v_(std::move(v)) {}
  Value(Date v) : v_(v) {}
  Value(Time v) : v_(v) {}
  Value(Timestamp v) : v_(v) {}

  Kind GetKind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }

  // Conversions; a NULL gives the fallback. Text is parsed where it is a number or date.
  // Throws std::runtime_error when the value cannot be converted.
  int64_t AsInt64(int64_t fallback = 0) const;
  int AsInt(int fallback = 0) const { return static_cast<int>(AsInt64(fallback)); }
  double AsDouble(double fallback = 0) const;
  Decimal AsDecimal() const;
  std::string AsString() const;     // NULL -> ""; numbers and dates in the formats above
  const std::string& Text() const;  // the Text (or Bytes) payload itself; throws otherwise
  Date AsDate() const;
  Time AsTime() const;
  Timestamp AsTimestamp() const;
  bool AsBool() const;

  // The form test fixtures compare with: "<null>" for NULL, numbers and dates as asString().
  std::string Display() const { return IsNull() ? "<null>" : AsString(); }

  bool operator==(const Value& o) const;

 private:
  std::variant<std::monostate, int64_t, Decimal, double, std::string, Bytes, Date, Time, Timestamp,
               bool>
      v_;
};

}  // namespace devir::db
