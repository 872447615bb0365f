// The number the stock cost calculation works in: a signed count of ten-thousandths. Every
// result it stores is rounded to the nearest ten-thousandth, ties to even, from the exact value
// of the operation (products and quotients are formed in 128-bit integers, never in binary
// floating point). Values read from the database enter exactly; a scale above 4 is rounded.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

#include "db/value.h"

namespace devir {

class Fixed4 {
 public:
  static constexpr int kDigits = 4;
  static constexpr int64_t kOne = 10000;

  constexpr Fixed4() = default;
  static constexpr Fixed4 FromUnits(int64_t units) { return Fixed4(units); }
  static constexpr Fixed4 FromInt(int64_t n) { return Fixed4(n * kOne); }
  // A NUMERIC of any scale; NULL reads as 0.
  static Fixed4 FromDecimal(const db::Decimal& d);
  static Fixed4 FromValue(const db::Value& v);
  // The exact ratio num / den (den > 0) in ten-thousandths, rounded ties to even.
  static Fixed4 FromRatio(__int128 num, __int128 den);

  constexpr int64_t Units() const { return units_; }
  db::Decimal ToDecimal() const { return {units_, kDigits}; }
  std::string ToString() const { return ToDecimal().ToString(); }

  constexpr Fixed4 operator+(Fixed4 o) const { return Fixed4(units_ + o.units_); }
  constexpr Fixed4 operator-(Fixed4 o) const { return Fixed4(units_ - o.units_); }
  constexpr Fixed4 operator-() const { return Fixed4(-units_); }
  Fixed4& operator+=(Fixed4 o) { return *this = *this + o; }
  Fixed4& operator-=(Fixed4 o) { return *this = *this - o; }
  // The product, rounded.
  Fixed4 operator*(Fixed4 o) const;
  constexpr auto operator<=>(const Fixed4&) const = default;

 private:
  constexpr explicit Fixed4(int64_t units) : units_(units) {}
  int64_t units_ = 0;
};

// b / a when a > 0, else 0 (a zero or negative quantity, rate or factor never divides).
Fixed4 SafeRatio(Fixed4 a, Fixed4 b);
// The same with a divisor read from the database at its own scale (a rate of 6 decimals).
Fixed4 SafeRatio(const db::Decimal& a, Fixed4 b);
// value × a / b with one rounding, 0 when b is not positive: the part `a` of `b` valued at the
// unrounded unit value value / b.
Fixed4 ScaledRatio(Fixed4 value, Fixed4 a, Fixed4 b);

// The base quantity of a line, MIKTAR × BIRIM1KATSAYI: rounded half away from zero to 5 decimals
// first (the average method's RoundDecimals(5)) when `roundTo5` is set, then stored.
Fixed4 LineQuantity(const db::Decimal& quantity, const db::Decimal& factor, bool roundTo5);

}  // namespace devir
