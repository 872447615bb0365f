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

  double toDouble() const;
  std::string toString() const;            // "12.5000", "-0.0100"
  Decimal rescaled(int newScale) const;    // half away from zero when digits are dropped
  static Decimal fromDouble(double v, int scale);  // half away from zero
  static Decimal parse(const std::string& text);   // "12.50" -> {1250, 2}; throws on bad text
  bool operator==(const Decimal& o) const;  // by value: 1.50 == 1.5
};

struct Date {
  int year = 1900, month = 1, day = 1;

  std::chrono::sys_days days() const;
  static Date fromDays(std::chrono::sys_days d);
  Date addDays(int n) const { return fromDays(days() + std::chrono::days(n)); }
  std::string toString() const;            // 2026-01-31
  static Date parse(const std::string& text);  // YYYY-MM-DD; throws on bad text
  auto operator<=>(const Date&) const = default;
};

// Time of day in ten-thousandths of a second, as Firebird keeps it.
struct Time {
  uint32_t fractions = 0;
  int hour() const { return static_cast<int>(fractions / 36000000); }
  int minute() const { return static_cast<int>(fractions / 600000 % 60); }
  int second() const { return static_cast<int>(fractions / 10000 % 60); }
  static Time of(int h, int m, int s, int tenThousandths = 0) {
    return {static_cast<uint32_t>(((h * 60 + m) * 60 + s) * 10000 + tenThousandths)};
  }
  std::string toString() const;  // 13:05:09
  auto operator<=>(const Time&) const = default;
};

struct Timestamp {
  Date date;
  Time time;
  std::string toString() const;  // 2026-01-31 13:05:09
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

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }

  // Conversions; a NULL gives the fallback. Text is parsed where it is a number or date.
  // Throws std::runtime_error when the value cannot be converted.
  int64_t asInt64(int64_t fallback = 0) const;
  int asInt(int fallback = 0) const { return static_cast<int>(asInt64(fallback)); }
  double asDouble(double fallback = 0) const;
  Decimal asDecimal() const;
  std::string asString() const;  // NULL -> ""; numbers and dates in the formats above
  const std::string& text() const;  // the Text (or Bytes) payload itself; throws otherwise
  Date asDate() const;
  Time asTime() const;
  Timestamp asTimestamp() const;
  bool asBool() const;

  // The form test fixtures compare with: "<null>" for NULL, numbers and dates as asString().
  std::string display() const { return isNull() ? "<null>" : asString(); }

  bool operator==(const Value& o) const;

 private:
  std::variant<std::monostate, int64_t, Decimal, double, std::string, Bytes, Date, Time, Timestamp,
               bool>
      v_;
};

}  // namespace devir::db
