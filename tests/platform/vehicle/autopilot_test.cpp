/*
 * Drives a simulated truck along a line with one bend and checks how well the autopilot keeps to
 * it. The line is set once the truck has settled on its wheels; each frame then updates the worst
 * error and the top speeds, which are judged after the run. Disabling the autopilot at the end
 * must hand the input back to the player.
 */
#include "platform/vehicle/autopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/vehicle_rig.h"

using namespace engine;
using namespace test_support;
using vehicle::DrivingLinePoint;

namespace {

TEST(AutopilotTest, FollowsACurvedLineSlowsForTheBendAndStopsAtTheEnd) {
  Engine e;
  e.log().setEcho(false);
  e.addSystem<PhysicsSystem>(e);
  addRoad(e, 1000, 1000);
  auto& car = addTruck(e, {0, 1.2f, 0});
  settle(e);

  // 80 m straight, a right-hand quarter circle of radius 40 m, 120 m straight: a point every
  // 5 m, all recommended at 70 km/h.
  std::vector<DrivingLinePoint> line;
  for (float z = 0; z < 80; z += 5)
    line.push_back({{0, 0, z}, 70});
  // The arc supplies both joints: a = 0 gives (0, 80) in x and z, where the first straight stopped
  // at z 75, and a = 18 gives (40, 120), from which the last straight goes on at x 45. No point is
  // doubled.
  for (int a = 0; a <= 18; ++a) {
    float t = static_cast<float>(a) / 18 * kPi / 2;
    line.push_back({{40 - 40 * std::cos(t), 0, 80 + 40 * std::sin(t)}, 70});
  }
  for (float x = 45; x <= 160; x += 5)
    line.push_back({{x, 0, 120}, 70});
  auto& pilot = car.gameObject().addComponent<vehicle::Autopilot>();
  pilot.setLine(line);
  EXPECT_NEAR(pilot.length(), 80 + 40 * kPi / 2 + 120, 1);
  EXPECT_EQ(car.inputSource, vehicle::InputSource::External);

  float worst = 0, fastestInBend = 0, fastestOnStraight = 0, last = 0;
  bool forwardOnly = true;
  // At most 2000 frames of 0.02 s, or 40 s; finishing alone does not end the run, as the truck
  // must also have stopped.
  for (int i = 0; i < 50 * 40 && !(pilot.finished() && std::abs(car.speedKmh()) < 0.5f); ++i) {
    e.runFrame(0.02f);
    worst = std::max(worst, pilot.crossTrackError());
    Vec3 p = car.transform().position();
    bool inBend = p.z > 85 && p.x < 35;
    if (inBend) fastestInBend = std::max(fastestInBend, car.speedKmh());
    if (p.z < 75) fastestOnStraight = std::max(fastestOnStraight, car.speedKmh());
    forwardOnly = forwardOnly && pilot.distanceAlong() >= last - 0.05f;
    last = pilot.distanceAlong();
  }
  EXPECT_TRUE(pilot.finished());
  EXPECT_NEAR(car.speedKmh(), 0, 0.5f);
  EXPECT_NEAR(pilot.progress(), 1, 0.02f);
  EXPECT_TRUE(forwardOnly);
  EXPECT_LT(worst, 1.5f);
  EXPECT_GT(fastestOnStraight, 55);
  EXPECT_LT(fastestInBend, 44);  // sqrt(3.2 m/s^2 * 40 m) = 41 km/h
  EXPECT_NEAR(car.transform().position().z, 120, 1.5f);

  // Switched off, the truck is the player's again.
  pilot.setEnabled(false);
  EXPECT_EQ(car.inputSource, vehicle::InputSource::Player);
}

}  // namespace
