/*
 * Fixed-point arithmetic on int64 units at four decimals. Every conversion and product goes
 * through FromRatio, which rounds to nearest with ties to even and throws std::overflow_error when
 * the result leaves int64. LineQuantity can first round to five decimals, half away from zero,
 * before that final rounding.
 */
#include "balances/fixed4.h"

#include <stdexcept>

namespace devir {
namespace {

__int128 Pow10(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

int64_t Narrow(__int128 v) {
  if (v > INT64_MAX || v < INT64_MIN)
    throw std::overflow_error("stock cost: a value does not fit 4-decimal fixed point");
  return static_cast<int64_t>(v);
}

// num / den rounded to the nearest integer, ties to even; den > 0.
__int128 DivideTiesToEven(__int128 num, __int128 den) {
  __int128 q = num / den;
  __int128 r = num % den;
  // C++ division truncates toward zero; for -7/2 it gives q=-3, r=-1, adjusted here to q=-4, r=1.
  if (r < 0) {  // floor division, so that the remainder is in [0, den)
    q -= 1;
    r += den;
  }
  const __int128 twice = 2 * r;
  // For 5/2, q=2 and twice==den with q even, so 2 stays; for 7/2, q=3 is odd and becomes 4.
  if (twice > den || (twice == den && (q % 2 != 0))) q += 1;
  return q;
}

}  // namespace

Fixed4 Fixed4::FromRatio(__int128 num, __int128 den) {
  if (den <= 0) throw std::invalid_argument("Fixed4::FromRatio: divisor not positive");
  return Fixed4(Narrow(DivideTiesToEven(num, den)));
}

Fixed4 Fixed4::FromDecimal(const db::Decimal& d) {
  if (d.scale <= kDigits) return FromRatio(__int128{d.units} * Pow10(kDigits - d.scale), 1);
  return FromRatio(d.units, Pow10(d.scale - kDigits));
}

Fixed4 Fixed4::FromValue(const db::Value& v) {
  return v.IsNull() ? Fixed4() : FromDecimal(v.AsDecimal());
}

Fixed4 Fixed4::operator*(Fixed4 o) const { return FromRatio(__int128{units_} * o.units_, kOne); }

Fixed4 SafeRatio(Fixed4 a, Fixed4 b) {
  // Returns b divided by a; a zero or negative divisor yields a zero Fixed4 instead of throwing.
  if (a.Units() <= 0) return {};
  return Fixed4::FromRatio(__int128{b.Units()} * Fixed4::kOne, a.Units());
}

Fixed4 SafeRatio(const db::Decimal& a, Fixed4 b) {
  if (a.units <= 0) return {};
  // Scaling b by 10^a.scale cancels a's scale, so the quotient stays in Fixed4 units.
  return Fixed4::FromRatio(__int128{b.Units()} * Pow10(a.scale), a.units);
}

Fixed4 ScaledRatio(Fixed4 value, Fixed4 a, Fixed4 b) {
  if (b.Units() <= 0) return {};
  return Fixed4::FromRatio(__int128{value.Units()} * a.Units(), b.Units());
}

Fixed4 LineQuantity(const db::Decimal& quantity, const db::Decimal& factor, bool roundTo5) {
  __int128 product = __int128{quantity.units} * factor.units;
  int scale = quantity.scale + factor.scale;
  if (roundTo5 && scale > 5) {  // half away from zero
    const __int128 unit = Pow10(scale - 5);
    // Scale 6, product 125: unit=10, magnitude=260, 260/20=13, so scale 5 holds 13.
    const __int128 magnitude = (product < 0 ? -product : product) * 2 + unit;
    product = (product < 0 ? -1 : 1) * (magnitude / (2 * unit));
    scale = 5;
  }
  if (scale <= Fixed4::kDigits)
    return Fixed4::FromRatio(product * Pow10(Fixed4::kDigits - scale), 1);
  return Fixed4::FromRatio(product, Pow10(scale - Fixed4::kDigits));
}

}  // namespace devir
