// Small helpers the portfolio and payroll phases share: exact arithmetic on the scaled amounts
// the database hands out, and new row IDs drawn without committing the target, so that a phase
// that fails is rolled back as a whole since its last commit of its own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db/value.h"
#include "engine/work_query.h"

namespace devir {

namespace amounts {

inline int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// a / b rounded half away from zero.
inline int64_t DivideRounded(__int128 a, __int128 b) {
  if (b < 0) a = -a, b = -b;
  const __int128 q = a / b, r = a % b;
  const __int128 twice = (r < 0 ? -r : r) * 2;
  const __int128 rounded = twice >= b ? q + (a < 0 ? -1 : 1) : q;
  if (rounded > INT64_MAX || rounded < INT64_MIN) throw std::overflow_error("amount out of range");
  return static_cast<int64_t>(rounded);
}

inline db::Decimal Add(const db::Decimal& a, const db::Decimal& b) {
  const int s = a.scale > b.scale ? a.scale : b.scale;
  return {a.Rescaled(s).units + b.Rescaled(s).units, s};
}
inline db::Decimal Sub(const db::Decimal& a, const db::Decimal& b) {
  return Add(a, {-b.units, b.scale});
}
inline int Sign(const db::Decimal& a) { return a.units > 0 ? 1 : a.units < 0 ? -1 : 0; }

// a × b, rounded half away from zero to `scale` decimals.
inline db::Decimal Multiply(const db::Decimal& a, const db::Decimal& b, int scale) {
  const __int128 product = static_cast<__int128>(a.units) * b.units;
  const int productScale = a.scale + b.scale;
  if (productScale <= scale)
    return {static_cast<int64_t>(product * Pow10(scale - productScale)), scale};
  return {DivideRounded(product, Pow10(productScale - scale)), scale};
}

// amount × numerator / denominator rounded to `scale` decimals; 0 when the denominator is not
// above 0 (the suite's SafeRatio: a ratio of nothing is nothing).
inline db::Decimal Proportion(const db::Decimal& amount, const db::Decimal& numerator,
                              const db::Decimal& denominator, int scale) {
  if (denominator.units <= 0) return {0, scale};
  // amount.units·10^-as × num.units·10^-ns / (den.units·10^-ds), wanted at 10^-scale.
  __int128 top = static_cast<__int128>(amount.units) * numerator.units;
  __int128 bottom = denominator.units;
  const int shift = scale + denominator.scale - amount.scale - numerator.scale;
  if (shift >= 0)
    top *= Pow10(shift);
  else
    bottom *= Pow10(-shift);
  return {DivideRounded(top, bottom), scale};
}

}  // namespace amounts

// The generator's next value, without committing the dataset's transaction (the phases that use
// it commit at their own points, so that a failure leaves no half-written paper or payroll).
inline int DrawId(WorkQuery& ds, std::string_view generator) {
  ds.Open("SELECT GEN_ID(" + std::string(generator) + ", 1) FROM RDB$DATABASE");
  const int64_t v = ds.Next() ? ds[0].AsInt64() : 0;
  ds.Close();
  return static_cast<int>(v);
}

}  // namespace devir
