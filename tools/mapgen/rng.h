// A small seeded random source whose sequence is the same on every platform and
// standard library (std::uniform_*_distribution is not), so a seed always gives
// the same data folder.
#pragma once

#include <cstdint>

struct mg_rng {
  uint64_t state;
};

inline mg_rng mg_rng_make(uint64_t seed) { return mg_rng{seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull}; }

// splitmix64
inline uint64_t mg_rng_next(mg_rng* r) {
  uint64_t z = (r->state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, n) for n > 0 (the tiny modulo bias does not matter here).
inline int32_t mg_rng_below(mg_rng* r, int32_t n) {
  return n <= 0 ? 0 : static_cast<int32_t>(mg_rng_next(r) % static_cast<uint64_t>(n));
}

// Uniform in [lo, hi], both inclusive.
inline int32_t mg_rng_range(mg_rng* r, int32_t lo, int32_t hi) { return lo + mg_rng_below(r, hi - lo + 1); }

// Uniform in [0, 1).
inline double mg_rng_unit(mg_rng* r) { return static_cast<double>(mg_rng_next(r) >> 11) * (1.0 / 9007199254740992.0); }
