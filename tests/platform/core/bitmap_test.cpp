#include "platform/core/bitmap.h"

#include <gtest/gtest.h>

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
