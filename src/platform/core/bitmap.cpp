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
  // A side of 1 stays 1; a second column would lie outside the source.
  if (from == 1) return {0, 1};
  const int first = d * 2;
  // From 5 to 2, column 0 takes 0-1 and column 1 takes 2-4, so none is lost.
  return {first, (d == to - 1 && from % 2) ? 3 : 2};
}

// One destination pixel from the source pixels rows `sy` by columns `sx`: colours weighted by
// their alpha, so that transparent pixels do not darken the colour; plain where all are clear.
void average(const Bitmap& src, Span sx, Span sy, uint8_t* q) {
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
  for (int c = 0; c < 3; ++c)
    q[c] = static_cast<uint8_t>(alpha ? (weighted[c] + alpha / 2) / alpha : (plain[c] + n / 2) / n);
  q[3] = static_cast<uint8_t>((alpha + n / 2) / n);
}

// The same average for a whole 2x2 block, `a` and `b` its two rows: a mip chain of a large
// atlas is mostly these, on the way to the first frame.
inline void average2x2(const uint8_t* a, const uint8_t* b, uint8_t* q) {
  const uint32_t a0 = a[3], a1 = a[7], b0 = b[3], b1 = b[7];
  const uint32_t alpha = a0 + a1 + b0 + b1;
  if (alpha == 0) {
    for (int c = 0; c < 3; ++c)
      q[c] = static_cast<uint8_t>((uint32_t{a[c]} + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
  } else if (alpha == 4 * 255) {
    for (int c = 0; c < 3; ++c)  // opaque: the weights are equal
      q[c] = static_cast<uint8_t>((uint32_t{a[c]} + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
  } else {
    for (int c = 0; c < 3; ++c) {
      const uint32_t w = a[c] * a0 + a[c + 4] * a1 + b[c] * b0 + b[c + 4] * b1;
      q[c] = static_cast<uint8_t>((w + alpha / 2) / alpha);
    }
  }
  q[3] = static_cast<uint8_t>((alpha + 2) / 4);
}

Bitmap halve(const Bitmap& src) {
  const int w = std::max(1, src.width / 2), h = std::max(1, src.height / 2);
  Bitmap dst(w, h);
  for (int y = 0; y < h; ++y) {
    const Span sy = spanOf(y, src.height, h);
    int x = 0;
    if (sy.count == 2 && src.width > 1) {
      const uint8_t* a = src.pixel(0, sy.first);
      const uint8_t* b = src.pixel(0, sy.first + 1);
      uint8_t* q = dst.pixel(0, y);
      // Every column but an odd side's last, which takes three.
      const int blocks = src.width % 2 ? w - 1 : w;
      for (; x < blocks; ++x, a += 8, b += 8, q += 4)
        average2x2(a, b, q);
    }
    for (; x < w; ++x)
      average(src, spanOf(x, src.width, w), sy, dst.pixel(x, y));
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
    // Halving 1 x 1 gives 1 x 1, so the size test alone would accept repeated last levels.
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
