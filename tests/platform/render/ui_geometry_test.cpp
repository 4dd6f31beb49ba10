/*
 * Checks the triangles made for UI pictures and texts, without a renderer. Each test sets up an
 * item, appends its geometry to a vertex list and measures the list through total area, bounding
 * box or single vertices. Area and bounds complement each other, since a shape can fill the right
 * box and still cover the wrong part of it. Vertex order matters too: some checks rely on the
 * first vertices being those of the bottom left corner.
 */
#include "platform/render/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Starts inside out, so the first vertex replaces all four limits.
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Takes three vertices at a time and adds half the absolute cross product of two edges. Winding
// does not matter, but overlapping triangles count twice, so double coverage shows up as too much
// area.
float area(const std::vector<UiVertex>& v) {
  float a = 0;
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    a += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) -
                   (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) *
         0.5f;
  return a;
}

Box bounds(const std::vector<UiVertex>& v) {
  Box b;
  for (const UiVertex& p : v) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

// The centre is at (140, 240) and the full area is 6400, the figures the fill and rotation tests
// build on.
UiItem square(FillMethod fill, float amount, bool reverse = false) {
  UiItem item;
  item.rect = {100, 200, 80, 80};
  item.fill = fill;
  item.fillAmount = amount;
  item.fillReverse = reverse;
  return item;
}

TEST(UiGeometry, FillsCoverTheRightPartOfTheRect) {
  // Rect x 100..180, y 200..280 (y up: 280 is the top edge).
  struct Case {
    // An eighth and a quarter of the radial fill have the same bounds and differ only in area: the
    // eighth is one triangle of 40 x 40 / 2 = 800, which is 6400 / 8.
    FillMethod fill;
    float amount;
    bool reverse;
    float areaFraction;
    Box box;
  } cases[] = {
      {FillMethod::Horizontal, 0.25f, false, 0.25f, {100, 200, 120, 280}},
      {FillMethod::Horizontal, 0.25f, true, 0.25f, {160, 200, 180, 280}},
      {FillMethod::Vertical, 0.5f, false, 0.5f, {100, 200, 180, 240}},  // from the bottom
      {FillMethod::Vertical, 0.5f, true, 0.5f, {100, 240, 180, 280}},
      {FillMethod::Radial360, 0.25f, false, 0.25f, {140, 240, 180, 280}},  // top-right quarter
      {FillMethod::Radial360, 0.25f, true, 0.25f, {100, 240, 140, 280}},   // top-left quarter
      {FillMethod::Radial360, 0.125f, false, 0.125f, {140, 240, 180, 280}},
      {FillMethod::Radial360, 0.5f, false, 0.5f, {140, 200, 180, 280}},  // right half
      {FillMethod::Radial360, 0.75f, false, 0.75f, {100, 200, 180, 280}},
      {FillMethod::Radial360, 1.0f, false, 1.0f, {100, 200, 180, 280}},
      {FillMethod::None, 0.3f, false, 1.0f, {100, 200, 180, 280}},  // no fill: amount ignored
  };
  for (const Case& c : cases) {
    std::vector<UiVertex> v;
    appendQuadGeometry(v, square(c.fill, c.amount, c.reverse), {}, nullptr);
    SCOPED_TRACE(testing::Message() << "fill " << static_cast<int>(c.fill) << " amount " << c.amount
                                    << " reverse " << c.reverse);
    EXPECT_NEAR(area(v), c.areaFraction * 80 * 80, 0.5f);
    Box b = bounds(v);
    EXPECT_NEAR(b.x0, c.box.x0, 1e-3f);
    EXPECT_NEAR(b.y0, c.box.y0, 1e-3f);
    EXPECT_NEAR(b.x1, c.box.x1, 1e-3f);
    EXPECT_NEAR(b.y1, c.box.y1, 1e-3f);
  }
  std::vector<UiVertex> none;
  // A fill of nothing, or of less than nothing, must add no vertices at all rather than flat
  // triangles.
  appendQuadGeometry(none, square(FillMethod::Radial360, 0), {}, nullptr);
  appendQuadGeometry(none, square(FillMethod::Horizontal, -1), {}, nullptr);
  EXPECT_TRUE(none.empty());
}

TEST(UiGeometry, UvsFollowTheFilledPartAndPicturesStandUpright) {
  std::vector<UiVertex> v;
  appendQuadGeometry(v, square(FillMethod::Horizontal, 0.5f), {0.2f, 0.4f, 0.6f, 0.8f}, nullptr);
  for (const UiVertex& p : v) {
    // The picture is cut off, not squeezed: at half fill the right edge, x = 140, shows u = 0.4,
    // the middle of the range 0.2 to 0.6.
    EXPECT_NEAR(p.u, 0.2f + (p.x - 100) / 80 * 0.4f, 1e-5f);
    // The top of the rect shows the picture's top row (v0).
    EXPECT_NEAR(p.v, p.y > 240 ? 0.4f : 0.8f, 1e-5f);
  }
}

TEST(UiGeometry, RotatesCounterClockwiseAboutThePivot) {
  UiItem item = square(FillMethod::None, 1);
  // Seen from the centre, the bottom left corner is at (-40, -40); a quarter turn
  // counter-clockwise takes it to (40, -40), which is (180, 200).
  item.rotation = 90;
  std::vector<UiVertex> v;
  appendQuadGeometry(v, item, {}, nullptr);
  // The bottom-left corner (first vertex) turns about the centre (140, 240) to the bottom-right.
  EXPECT_NEAR(v[0].x, 180, 1e-3f);
  EXPECT_NEAR(v[0].y, 200, 1e-3f);
  // A pivot of (0, 0) is the bottom left corner of the rect, so the turn is now about (100, 200).
  item.pivot = {0, 0};
  v.clear();
  appendQuadGeometry(v, item, {}, nullptr);
  EXPECT_NEAR(v[0].x, 100, 1e-3f);  // the pivot corner stays
  EXPECT_NEAR(v[0].y, 200, 1e-3f);
  EXPECT_NEAR(v[1].x, 100, 1e-3f);  // bottom-right swings up above it
  EXPECT_NEAR(v[1].y, 280, 1e-3f);
}

TEST(UiGeometry, NineSliceKeepsCornersAndShrinksThemInSmallRects) {
  SpriteInfo panel{128, 128, {44, 44, 44, 44}};
  UiItem item;
  item.rect = {0, 0, 400, 100};
  std::vector<UiVertex> v;
  appendQuadGeometry(v, item, {}, &panel);
  // Nine parts of two triangles each, with three vertices to a triangle.
  ASSERT_EQ(v.size(), 9u * 6);
  // First quad: the bottom-left corner, 44 x 44 pixels, showing the sprite's bottom-left corner.
  Box corner = bounds({v.begin(), v.begin() + 6});
  EXPECT_NEAR(corner.x1 - corner.x0, 44, 1e-3f);
  EXPECT_NEAR(corner.y1 - corner.y0, 44, 1e-3f);
  // v grows downwards in the picture, so its bottom edge is at 1 while y on screen grows upwards.
  EXPECT_NEAR(v[0].v, 1.0f, 1e-5f);
  EXPECT_NEAR(v[2].u, 44.0f / 128, 1e-5f);
  EXPECT_NEAR(area(v), 400 * 100, 0.5f);

  item.rect = {0, 0, 60, 60};  // smaller than both borders: the corners meet, nothing between
  v.clear();
  appendQuadGeometry(v, item, {}, &panel);
  // Two borders would need 88 units, but only 60 are there. The middle parts have no size and are
  // left out, which leaves the four corners.
  EXPECT_EQ(v.size(), 4u * 6);
  EXPECT_NEAR(area(v), 60 * 60, 0.5f);

  item.borderScale = 0.5f;  // halves the corners: all nine parts again
  item.rect = {0, 0, 100, 100};
  v.clear();
  appendQuadGeometry(v, item, {}, &panel);
  EXPECT_EQ(v.size(), 9u * 6);
  // Half of 44 is 22; both borders together take 44 of the 100 units, so there is room for the
  // middle again.
  EXPECT_NEAR(bounds({v.begin(), v.begin() + 6}).x1, 22, 1e-3f);

  item.fill = FillMethod::Horizontal;  // a filled sprite stretches instead
  v.clear();
  appendQuadGeometry(v, item, {}, &panel);
  EXPECT_EQ(v.size(), 6u);
}

TEST(UiGeometry, TextSitsInItsRectByAlignment) {
  UiItem item;
  item.kind = UiKind::Text;
  item.rect = {10, 20, 200, 100};
  item.color = Color(1, 0.5f, 0, 0.5f);
  item.opacity = 0.5f;
  struct Case {
    TextAlign align;
    TextVAlign valign;
    // The spare room is 200 - 50 = 150 across and 100 - 30 = 70 up. Centring adds half of it,
    // giving 10 + 75 = 85 and 20 + 35 = 55.
    float x, y;  // bottom-left of a 50 x 30 text
  } cases[] = {
      {TextAlign::Left, TextVAlign::Top, 10, 90},
      {TextAlign::Center, TextVAlign::Middle, 85, 55},
      {TextAlign::Right, TextVAlign::Bottom, 160, 20},
      {TextAlign::Center, TextVAlign::Top, 85, 90},
  };
  for (const Case& c : cases) {
    item.align = c.align;
    item.valign = c.valign;
    std::vector<UiVertex> v;
    appendTextGeometry(v, item, 50, 30);
    ASSERT_EQ(v.size(), 6u);
    Box b = bounds(v);
    EXPECT_FLOAT_EQ(b.x0, c.x);
    EXPECT_FLOAT_EQ(b.y0, c.y);
    EXPECT_FLOAT_EQ(b.x1 - b.x0, 50);
    EXPECT_FLOAT_EQ(b.y1 - b.y0, 30);
    // 0.5 x 0.5 x 255 = 63.75 rounds to 64. Opacity leaves the colour alone: green is 0.5 x 255 =
    // 127.5, rounded to 128.
    EXPECT_EQ(v[0].a, 64);  // colour alpha x opacity
    EXPECT_EQ(v[0].g, 128);
  }
}

}  // namespace
}  // namespace engine
