#include "platform/core/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
namespace {

Bitmap filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = out.pixel(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  return out;
}

TEST(MipChain, HalvesEachSideDownToOnePixel) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  };
  const Case cases[] = {
      {1, 1, {{1, 1}}},
      {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
      {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
      {8, 1, {{8, 1}, {4, 1}, {2, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    MipChain chain = buildMipChain(filled(c.w, c.h, 10, 20, 30, 255));
    ASSERT_EQ(chain.levels.size(), c.sizes.size()) << c.w << "x" << c.h;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(chain.levels[i].width, c.sizes[i].first);
      EXPECT_EQ(chain.levels[i].height, c.sizes[i].second);
    }
    EXPECT_TRUE(chain.wellFormed());
    // A flat colour stays that colour on every level, odd sides included.
    const uint8_t* last = chain.levels.back().pixel(0, 0);
    EXPECT_EQ(last[0], 10);
    EXPECT_EQ(last[2], 30);
    EXPECT_EQ(last[3], 255);
  }
  EXPECT_TRUE(buildMipChain(Bitmap()).levels.empty());
}

TEST(MipChain, TransparentPixelsDoNotDarkenTheColour) {
  // Opaque red next to transparent black: the average is half-transparent red, not dark red.
  Bitmap b(2, 1);
  b.pixel(0, 0)[0] = 255, b.pixel(0, 0)[3] = 255;
  MipChain chain = buildMipChain(b);
  ASSERT_EQ(chain.levels.size(), 2u);
  const uint8_t* p = chain.levels[1].pixel(0, 0);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3], 128);
  // Wholly transparent: the plain average, so nothing divides by zero.
  MipChain clear = buildMipChain(filled(2, 2, 100, 0, 0, 0));
  EXPECT_EQ(clear.levels[1].pixel(0, 0)[0], 100);
  EXPECT_EQ(clear.levels[1].pixel(0, 0)[3], 0);
}

// Every destination pixel is the alpha-weighted average of its 2x2 source block (2x3, 3x2 or 3x3
// at an odd side's end), rounded to nearest: pixels of every alpha, sides odd and even.
TEST(MipChain, EachPixelIsTheRoundedWeightedAverageOfItsBlock) {
  for (auto [w, h] : {std::pair{9, 7}, {8, 6}, {2, 5}, {7, 1}}) {
    Bitmap b(w, h);
    uint32_t seed = 12345;
    for (uint8_t& v : b.rgba) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = seed >> 16;
      v = static_cast<uint8_t>(r % 4 == 0 ? 0 : r % 4 == 1 ? 255 : r);  // clear and opaque often
    }
    const MipChain chain = buildMipChain(b, 2);
    ASSERT_EQ(chain.levels.size(), 2u);
    const Bitmap& half = chain.levels[1];
    auto span = [](int d, int from, int to) {
      if (from == 1) return std::pair{0, 1};
      return std::pair{2 * d, d == to - 1 && from % 2 ? 3 : 2};
    };
    for (int y = 0; y < half.height; ++y)
      for (int x = 0; x < half.width; ++x) {
        const auto [x0, nx] = span(x, w, half.width);
        const auto [y0, ny] = span(y, h, half.height);
        uint32_t weighted[3] = {}, plain[3] = {}, alpha = 0, n = 0;
        for (int j = y0; j < y0 + ny; ++j)
          for (int i = x0; i < x0 + nx; ++i, ++n) {
            const uint8_t* p = b.pixel(i, j);
            for (int c = 0; c < 3; ++c) {
              weighted[c] += uint32_t{p[c]} * p[3];
              plain[c] += p[c];
            }
            alpha += p[3];
          }
        const uint8_t* q = half.pixel(x, y);
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(q[c], alpha ? (weighted[c] + alpha / 2) / alpha : (plain[c] + n / 2) / n)
              << w << "x" << h << " at " << x << "," << y;
        EXPECT_EQ(q[3], (alpha + n / 2) / n) << w << "x" << h << " at " << x << "," << y;
      }
  }
}

TEST(MipChain, AChainIsWellFormedOnlyWithTheSizesThatFollow) {
  const MipChain good = buildMipChain(filled(4, 2, 0, 0, 0, 255));
  auto with = [&](auto change) {
    MipChain c = good;
    change(c);
    return c.wellFormed();
  };
  EXPECT_TRUE(with([](MipChain&) {}));
  EXPECT_FALSE(with([](MipChain& c) { c.levels.clear(); }));
  EXPECT_FALSE(with([](MipChain& c) { c.levels[1] = Bitmap(3, 1); }));
  EXPECT_FALSE(with([](MipChain& c) { c.levels[2].rgba.pop_back(); }));
  EXPECT_FALSE(with([](MipChain& c) { c.levels.push_back(Bitmap(1, 1)); }));  // past 1x1
  // A chain may stop early: the renderer samples only the levels it has.
  EXPECT_TRUE(with([](MipChain& c) { c.levels.pop_back(); }));
}

}  // namespace
}  // namespace engine
