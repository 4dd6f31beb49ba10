#include "platform/core/bitmap.h"

#include <algorithm>

namespace engine {

namespace {

// The source columns (or rows) that make up destination column `d` of a side halved from `from`:
// two, or three at the end of an odd side.
struct Span {
  int first, count;
};
Span spanOf(int d, int from, int to) {
  if (from == 1) return {0, 1};
  const int first = d * 2;
  return {first, (d == to - 1 && from % 2) ? 3 : 2};
}

Bitmap halve(const Bitmap& src) {
  const int w = std::max(1, src.width / 2), h = std::max(1, src.height / 2);
  Bitmap dst(w, h);
  for (int y = 0; y < h; ++y) {
    const Span sy = spanOf(y, src.height, h);
    for (int x = 0; x < w; ++x) {
      const Span sx = spanOf(x, src.width, w);
      uint32_t weighted[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0;
      for (int j = 0; j < sy.count; ++j)
        for (int i = 0; i < sx.count; ++i) {
          const uint8_t* p = src.pixel(sx.first + i, sy.first + j);
          for (int c = 0; c < 3; ++c) {
            weighted[c] += uint32_t{p[c]} * p[3];
            plain[c] += p[c];
          }
          alpha += p[3];
        }
      const uint32_t n = static_cast<uint32_t>(sx.count * sy.count);
      uint8_t* q = dst.pixel(x, y);
      for (int c = 0; c < 3; ++c)
        q[c] = static_cast<uint8_t>(alpha ? (weighted[c] + alpha / 2) / alpha
                                          : (plain[c] + n / 2) / n);
      q[3] = static_cast<uint8_t>((alpha + n / 2) / n);
    }
  }
  return dst;
}

}  // namespace

std::size_t MipChain::bytes() const {
  std::size_t n = 0;
  for (const Bitmap& b : levels)
    n += b.rgba.size();
  return n;
}

bool MipChain::wellFormed() const {
  if (levels.empty()) return false;
  for (size_t i = 0; i < levels.size(); ++i) {
    const Bitmap& b = levels[i];
    if (!b.hasPixels()) return false;
    if (i == 0) continue;
    const Bitmap& up = levels[i - 1];
    if (b.width != std::max(1, up.width / 2) || b.height != std::max(1, up.height / 2))
      return false;
    if (up.width == 1 && up.height == 1) return false;
  }
  return true;
}

MipChain buildMipChain(Bitmap base, std::size_t maxLevels) {
  MipChain chain;
  if (!base.hasPixels() || maxLevels == 0) return chain;
  chain.levels.push_back(std::move(base));
  while ((chain.levels.back().width > 1 || chain.levels.back().height > 1) &&
         chain.levels.size() < maxLevels)
    chain.levels.push_back(halve(chain.levels.back()));
  return chain;
}

}  // namespace engine
