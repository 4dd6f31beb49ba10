// The one seeded source of random numbers (`--seed`, level placement, tests), so runs can be
// replayed. SplitMix64 with our own mapping to ranges: the same seed gives the same numbers on
// every platform and standard library (std distributions do not promise that).
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : state_(seed) {}
  void seed(uint64_t s) { state_ = s; }

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  float value() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
  // Uniform in [0, n); 0 when n <= 0.
  int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint64_t>(n)) : 0; }
  // Whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return minInclusive + static_cast<int>(next() % (static_cast<uint64_t>(maxExclusive) -
                                                     static_cast<uint64_t>(minInclusive)));
  }
  // Float in [min, max); min when the range is empty.
  float range(float min, float max) { return max <= min ? min : min + (max - min) * value(); }

 private:
  uint64_t state_;
};

}  // namespace engine
