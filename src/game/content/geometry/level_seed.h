// Seeds for content placement: stable, different per level.
#pragma once

#include <cstdint>

#include "platform/core/random.h"

namespace content {

// The placement seed of a level.
inline uint64_t levelSeed(int theme, int level) {
  return 0xC0FFEEull * 1000003ull + static_cast<uint64_t>(theme) * 131ull +
         static_cast<uint64_t>(level);
}

}  // namespace content
