#include "platform/vehicle/waypoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;

TEST(CurveSpeedTest, ACurveAllowsTheSpeedItsSidewaysAccelerationGives) {
  struct Case {
    float curvature, lateralAccel, speed;  // speed < 0: unlimited
  };
  const Case cases[] = {
      {0.01f, 2.25f, 15},   // radius 100 m at 2.25 m/s^2
      {-0.01f, 2.25f, 15},  // a left-hand curve is the same
      {0.04f, 4.0f, 10},    // radius 25 m
      {1e-5f, 3.0f, -1},    // straight enough
      {0, 3.0f, -1},        // straight
      {-1e-6f, 3.0f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curvature);
    const float v = vehicle::curveSpeed(c.curvature, c.lateralAccel);
    if (c.speed < 0)
      EXPECT_TRUE(std::isinf(v));
    else
      EXPECT_NEAR(v, c.speed, 1e-3f);
  }
}

// A square of side 20 m: each corner turns a quarter over a mean leg of 20 m.
TEST(CurveSpeedTest, EachPointOfAPathGetsTheSpeedOfItsTurn) {
  const std::vector<Vec3> square = {{0, 0, 0}, {0, 0, 20}, {20, 5, 20}, {20, 0, 0}};
  const float corner = std::sqrt(2.0f / ((kPi / 2) / 20));

  const std::vector<float> open = vehicle::curveSpeeds(square, 2.0f);
  ASSERT_EQ(open.size(), 4u);
  EXPECT_TRUE(std::isinf(open[0])) << "an open path's ends are straight";
  EXPECT_TRUE(std::isinf(open[3]));
  EXPECT_NEAR(open[1], corner, 1e-3f);
  EXPECT_NEAR(open[2], corner, 1e-3f) << "the climb to the third corner does not count";

  const std::vector<float> loop = vehicle::curveSpeeds(square, 2.0f, true);
  for (float v : loop)
    EXPECT_NEAR(v, corner, 1e-3f) << "a loop turns at its ends too";

  // Straight on, a doubled point (a leg under 1 mm), and a "loop" of two points: nothing to
  // slow for.
  EXPECT_TRUE(std::isinf(vehicle::curveSpeeds({{0, 0, 0}, {0, 0, 10}, {0, 0, 25}}, 2.0f)[1]));
  const std::vector<float> doubled =
      vehicle::curveSpeeds({{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {10, 0, 10}}, 2.0f);
  EXPECT_TRUE(std::isinf(doubled[1]) && std::isinf(doubled[2]));
  for (float v : vehicle::curveSpeeds({{0, 0, 0}, {5, 0, 5}}, 2.0f, true))
    EXPECT_TRUE(std::isinf(v));
  EXPECT_TRUE(vehicle::curveSpeeds({}, 2.0f, true).empty());
}

}  // namespace
