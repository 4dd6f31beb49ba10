// A small seeded generator for content placement: the same seed gives the same level on every
// platform and standard library (std distributions do not promise that).
#pragma once

#include <cstdint>

namespace content {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t next() {  // SplitMix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  // Uniform in [0, n); 0 when n <= 0.
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint64_t>(n)) : 0; }

 private:
  uint64_t state_;
};

// The placement seed of a level: stable, different per level.
inline uint64_t levelSeed(int theme, int level) {
  return 0xC0FFEEull * 1000003ull + static_cast<uint64_t>(theme) * 131ull +
         static_cast<uint64_t>(level);
}

}  // namespace content
