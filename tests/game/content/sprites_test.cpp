/*
 * Paints catalogue sprites in memory and reads pixels back, so no stored reference images are
 * needed. A sprite is found by name, painted at the size its entry gives, and judged by alpha or a
 * colour channel. The first test runs over the whole catalogue; the later ones take named sprites
 * and check shape, colour and, for the ground, the wrap.
 */
#include "game/content/sprites.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace content {
namespace {

using engine::Bitmap;
using engine::SpriteArt;

// Null for an unknown name. The tests dereference the result unchecked, so a name passed in must
// be in the catalogue.
const SpriteArt* art(std::string_view name) {
  for (const SpriteArt& a : spriteCatalogue().art)
    if (a.name == name) return &a;
  return nullptr;
}

int alphaAt(const Bitmap& b, int x, int y) {
  return b.pixel(x, y)[3];
}

TEST(Sprites, EveryGeneratedSpriteHasAUniqueNameAndPaintsAtItsSize) {
  std::set<std::string_view> names;
  for (const SpriteArt& a : spriteCatalogue().art) {
    EXPECT_TRUE(names.insert(a.name).second) << a.name;
    Bitmap b = paintSprite(a);
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
    int opaque = 0;
    for (size_t i = 3; i < b.rgba.size(); i += 4)
      opaque += b.rgba[i] > 200;
    // More than a twentieth must be solid: a 100 by 100 sprite needs over 500 pixels with alpha
    // above 200.
    EXPECT_GT(opaque, a.width * a.height / 20) << a.name << " is (nearly) empty";
  }
  for (const char* needed :
       {"panel", "circle", "star", "star_empty", "steering_wheel", "arrow_left", "arrow_right",
        "arrow_up", "arrow_down", "pause", "gear", "coin"})
    EXPECT_TRUE(names.count(needed)) << needed;
  EXPECT_TRUE(art("panel")->border.any());
  EXPECT_TRUE(art("road")->tileable);
  EXPECT_FALSE(art("star")->tileable);
}

TEST(Sprites, ShapesAreWhereTheirNamesSayAndTransparentAroundThem) {
  // (sprite, a point inside the shape, a point outside it), in sprite pixels, y down.
  struct Case {
    const char* name;
    // Some points tell related sprites apart. star must be solid at (128, 134), where star_empty
    // must be clear, and arrow_left's points are arrow_right's mirrored about x = 96: 150 becomes
    // 2 * 96 - 150 = 42.
    int inX, inY, outX, outY;
  } cases[] = {
      {"circle", 128, 128, 3, 3},
      {"ring", 128, 16, 128, 128},
      {"star", 128, 134, 10, 10},
      {"star_empty", 128, 22, 128, 134},
      {"pause", 66, 96, 96, 96},
      {"gear", 96 + 45, 96, 96, 96},
      {"arrow_right", 150, 96, 30, 30},
      {"arrow_left", 42, 96, 162, 30},
      {"arrow_up", 96, 42, 30, 162},
      {"arrow_down", 96, 150, 30, 30},
      {"steering_wheel", 128, 26, 128, 60},
      {"coin", 96, 96, 2, 2},
      {"panel", 64, 64, 0, 0},
      {"close", 96, 96, 96, 20},
  };
  for (const Case& c : cases) {
    Bitmap b = paintSprite(*art(c.name));
    EXPECT_GT(alphaAt(b, c.inX, c.inY), 240) << c.name << " inside";
    EXPECT_LT(alphaAt(b, c.outX, c.outY), 10) << c.name << " outside";
  }
  Bitmap coin = paintSprite(*art("coin"));
  const uint8_t* centre = coin.pixel(96, 96);
  EXPECT_GT(centre[0], centre[2] + 80) << "a coin is gold, not white";
}

TEST(Sprites, TheSteeringWheelHasADarkRimThatReadsOverSnow) {
  // Down the wheel's top: clear sky, the dark rim, the white ring, the dark rim again, clear.
  Bitmap b = paintSprite(*art("steering_wheel"));
  struct Case {
    int y;
    bool opaque, dark;
  } cases[] = {
      {2, false, false}, {8, true, true}, {28, true, false}, {48, true, true}, {60, false, false}};
  for (const Case& c : cases) {
    const uint8_t* px = b.pixel(128, c.y);
    EXPECT_EQ(px[3] > 200, c.opaque) << "y " << c.y;
    if (!c.opaque) continue;
    // Red alone is read: under 80 is rim, and the ring must also pass the stricter bound of 230,
    // so a mid grey fails as either.
    EXPECT_EQ(px[0] < 80, c.dark) << "y " << c.y;
    if (!c.dark) {
      EXPECT_GT(px[0], 230) << "y " << c.y;
    }
  }
}

TEST(Sprites, GroundTexturesWrapWithoutASeam) {
  for (const char* name : {"road", "grass"}) {
    Bitmap b = paintSprite(*art(name));
    double seam = 0, inner = 0;
    for (int y = 0; y < b.height; ++y) {
      seam += std::abs(b.pixel(0, y)[1] - b.pixel(b.width - 1, y)[1]);
      inner += std::abs(b.pixel(b.width / 2 - 40, y)[1] - b.pixel(b.width / 2 - 41, y)[1]);
    }
    // Across the wrap the texture changes no more than between two neighbouring columns.
    EXPECT_LE(seam, inner * 1.5 + b.height * 2.0) << name;
    for (int y = 0; y < b.height; ++y)
      EXPECT_EQ(b.pixel(7, y)[3], 255) << name << " must be opaque";
  }
}

}  // namespace
}  // namespace content
