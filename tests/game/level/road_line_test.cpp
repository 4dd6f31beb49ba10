#include "game/level/road_line.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using engine::Vec3;

// North 100 m, then east 100 m: an L, 5 m between points.
RoadLine lShape() {
  RoadLine line;
  for (int i = 0; i <= 20; ++i)
    line.points.push_back({{0, 0, 5.0f * i}, {0, 0, 1}, 5.0f * i});
  for (int i = 1; i <= 20; ++i)
    line.points.push_back({{5.0f * i, 0, 100}, {1, 0, 0}, 100 + 5.0f * i});
  return line;
}

TEST(RoadLineTest, NearestPointIsMeasuredFlatWithTheSideOfTheRoad) {
  const RoadLine line = lShape();
  struct Case {
    Vec3 p;
    Vec3 point;
    float lateral, distance;
    Vec3 tangent;
  };
  const Case cases[] = {
      {{3, 2, 40}, {0, 0, 40}, 3, 40, {0, 0, 1}},  // right of the first leg, raised
      {{-4, 0, 12.5f}, {0, 0, 12.5f}, -4, 12.5f, {0, 0, 1}},
      {{50, 0, 90}, {50, 0, 100}, 10, 150, {1, 0, 0}},      // right of the second leg (south)
      {{120, 0, 130}, {100, 0, 100}, -30, 200, {1, 0, 0}},  // past the end: the end
      {{0, 0, -20}, {0, 0, 0}, 0, 0, {0, 0, 1}},            // before the start
  };
  for (const Case& c : cases) {
    const RoadLine::Nearest n = line.nearest(c.p);
    EXPECT_NEAR(engine::distance(n.point, c.point), 0, 1e-3f) << c.p.x << "," << c.p.z;
    EXPECT_NEAR(n.distance, c.distance, 1e-3f) << c.p.x << "," << c.p.z;
    EXPECT_NEAR(engine::dot(n.tangent, c.tangent), 1, 1e-4f) << c.p.x << "," << c.p.z;
    if (c.p.z >= 0 && c.p.x <= 100)
      EXPECT_NEAR(n.lateral, c.lateral, 1e-3f) << c.p.x << "," << c.p.z;
    // Followed from a few segments off (where a moving truck was a moment ago), the same.
    for (int off : {-4, 0, 4}) {
      std::size_t segment = static_cast<std::size_t>(std::clamp(
          static_cast<int>(n.segment) + off, 0, static_cast<int>(line.points.size()) - 2));
      const RoadLine::Nearest f = line.nearestFrom(c.p, segment);
      EXPECT_NEAR(engine::distance(f.point, n.point), 0, 1e-3f) << c.p.x << "," << c.p.z;
    }
  }
}

TEST(RoadLineTest, PointsAlongTheRoadAreClampedToItsEnds) {
  const RoadLine line = lShape();
  EXPECT_NEAR(engine::distance(line.at(42).point, {0, 0, 42}), 0, 1e-3f);
  EXPECT_NEAR(engine::distance(line.at(130).point, {30, 0, 100}), 0, 1e-3f);
  EXPECT_NEAR(engine::distance(line.at(-5).point, {0, 0, 0}), 0, 1e-3f);
  EXPECT_NEAR(engine::distance(line.at(999).point, {100, 0, 100}), 0, 1e-3f);
  EXPECT_NEAR(line.at(130).right.z, -1, 1e-4f) << "right of going east is south";
  EXPECT_EQ(RoadLine{}.nearest({5, 0, 5}).distance, 0) << "no line, no answer but the origin";
}

}  // namespace
