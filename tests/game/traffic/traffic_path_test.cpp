// Traffic keeps its feel: on the busiest level, with the autopilot driving the truck, the traffic
// cars nearest the truck's start follow the paths recorded for them, sampled every 2 s, within a
// small tolerance, so a change that alters how traffic drives (a cheaper physics step, a new
// collider) shows here rather than in play.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/content/content.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/spawn_traffic.h"
#include "support/ingame_rig.h"

namespace {

using engine::Vec3;

// The world positions of the first `cars` traffic cars every 2 s for `samples` samples.
std::vector<std::vector<Vec3>> recordPaths(int cars, int samples) {
  scenes::InGameOptions options;
  options.autopilot = true;
  test::InGameRig rig(test::shippedInGameAssets(), options);
  const content::LevelRef at = content::busiestLevel(test::shippedInGameAssets()->content);
  rig.start(at.theme, at.number);
  std::vector<std::vector<Vec3>> paths(static_cast<std::size_t>(cars));
  for (int s = 0; s < samples; ++s) {
    rig.run(2);
    const SpawnTraffic* spawn = SpawnTraffic::instance.get();
    for (int c = 0; c < cars; ++c) {
      engine::GameObject* parent = spawn && c < static_cast<int>(spawn->ai_vehiclesList.size())
                                       ? spawn->ai_vehiclesList[static_cast<std::size_t>(c)].get()
                                       : nullptr;
      engine::GameObject* car = parent ? parent->findChild("AiCar") : nullptr;
      paths[static_cast<std::size_t>(c)].push_back(car ? car->transform().position() : Vec3{});
    }
  }
  return paths;
}

// Where cars 0, 1 and 3 of the placing order were (x, z; the road is flat there) at 2 s, 4 s, ...
// 40 s into the level: 0 (same way) sets out at once ahead of the truck; 1 and 3 (oncoming) wait
// where they were placed until the truck comes near, then drive toward it. Recorded when
// oncoming traffic began to wait for the truck.
struct RecordedPath {
  int car;
  std::vector<std::pair<float, float>> xz;
};
const std::vector<RecordedPath> kRecorded = {
    {0, {{4.67, 103.93},   {8.99, 124.68},   {22.32, 148.63},  {43.91, 165.71},  {53.41, 169.77},
         {80.17, 177.78},  {121.57, 184.52}, {162.23, 192.33}, {173.28, 196.65}, {191.97, 207.99},
         {210.39, 230.02}, {219.63, 258.37}, {218.23, 294.15}, {209.43, 339.01}, {206.39, 354.48},
         {204.04, 375.66}, {206.37, 400.95}, {218.61, 423.82}, {241.31, 441.23}, {277.77, 453.29}}},
    {1, {{54.37, 177.86}, {54.37, 177.86}, {54.37, 177.86}, {54.37, 177.86}, {54.37, 177.86},
         {51.34, 176.67}, {35.38, 168.73}, {15.10, 150.65}, {1.85, 124.94},  {-3.19, 89.92},
         {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79},
         {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79},  {-2.83, 52.79}}},
    {3, {{198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36},
         {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36},
         {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.23, 360.36}, {198.32, 359.92},
         {200.62, 348.07}, {205.64, 322.44}, {212.35, 287.58}, {212.37, 256.57}, {202.71, 230.64}}},
};

// Rounding in the solver, not a change of route or pace, stays under half a metre.
constexpr float kTolerance = 0.5f;

TEST(TrafficPathTest, CarsNearTheTruckFollowTheirRecordedPaths) {
  const auto paths = recordPaths(8, 20);
  for (const RecordedPath& r : kRecorded) {
    const std::vector<Vec3>& got = paths[static_cast<std::size_t>(r.car)];
    ASSERT_EQ(got.size(), r.xz.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, r.xz[i].first, kTolerance)
          << "car " << r.car << " at " << 2 * (i + 1) << " s";
      EXPECT_NEAR(got[i].z, r.xz[i].second, kTolerance)
          << "car " << r.car << " at " << 2 * (i + 1) << " s";
    }
  }
}

}  // namespace
