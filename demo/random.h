// The demo's random source: splitmix64, so that one seed gives the same companies with every
// compiler and standard library (std:: distributions differ between library versions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devir::demo {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [lo, hi], both included.
  int64_t Between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    return lo + static_cast<int64_t>(Next() % span);
  }
  int Between(int lo, int hi) {
    return static_cast<int>(Between(static_cast<int64_t>(lo), static_cast<int64_t>(hi)));
  }

  // True with the given chance in percent.
  bool Percent(int chance) { return Between(0, 99) < chance; }

  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

  // A generator of its own for one family of records, so that a change in the draws of one
  // family leaves the others as they were.
  static Rng Derived(uint64_t seed, uint64_t family) {
    Rng mix(seed ^ (family * 0xD1B54A32D192ED03ull));
    return Rng(mix.Next());
  }

 private:
  uint64_t state_;
};

}  // namespace devir::demo
