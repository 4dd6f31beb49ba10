#include "game/level/level_road.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;

// Where along the road a point lies, and the road's direction there: a hairpin, out along +x and
// back along -x 14 m over, a point every 4 m; clamped to the road's ends.
TEST(LevelRoadTest, PointAtADistanceFollowsTheLine) {
  LevelRoad road;
  for (int i = 0; i <= 50; ++i)
    road.centre.push_back({{4.0f * i, 0, 0}, {1, 0, 0}, 4.0f * i});
  for (int i = 1; i <= 50; ++i)
    road.centre.push_back({{200 - 4.0f * i, 1, 14}, {-1, 0, 0}, 214 + 4.0f * i});
  struct Case {
    float distance;
    Vec3 point;
    float directionX;
  };
  for (const Case c : {Case{10, {10, 0, 0}, 1}, Case{-20, {0, 0, 0}, 1},
                       Case{234, {180, 1, 14}, -1}, Case{900, {0, 1, 14}, -1}}) {
    Vec3 direction;
    EXPECT_NEAR(engine::distance(road.pointAt(c.distance, &direction), c.point), 0, 1e-3f)
        << c.distance;
    EXPECT_NEAR(direction.x, c.directionX, 1e-5f) << c.distance;
  }
  EXPECT_EQ(LevelRoad{}.pointAt(5), Vec3{});
}

}  // namespace
