// Traffic keeps its feel: on the busiest level, with the autopilot driving the truck, the traffic
// cars nearest the truck's start follow the paths recorded for them, sampled every 2 s, within a
// small tolerance. The paths were recorded before the physics was made cheaper per car (shared
// wheel-ray queries, vehicle-only obstacle rays, report dispatch without casts), so a change
// that alters how traffic drives shows here rather than in play.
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

// Where cars 0, 2 and 7 of the placing order were (x, z; the road is flat there) at 2 s, 4 s, ...
// 40 s into the level. Those three drive through most of it; the others wait asleep.
struct RecordedPath {
  int car;
  std::vector<std::pair<float, float>> xz;
};
const std::vector<RecordedPath> kRecorded = {
    {0, {{4.67, 103.94},   {8.98, 124.70},   {22.32, 148.65},  {43.93, 165.72},  {53.44, 169.79},
         {80.22, 177.80},  {121.62, 184.53}, {162.29, 192.37}, {187.37, 204.36}, {194.62, 210.28},
         {210.46, 230.20}, {219.65, 258.46}, {218.22, 294.27}, {209.30, 339.63}, {205.29, 361.06},
         {203.98, 378.36}, {206.98, 403.04}, {220.03, 425.53}, {243.77, 442.46}, {281.54, 454.19}}},
    {2, {{219.68, 285.69}, {216.56, 303.08}, {210.61, 333.01}, {204.24, 371.13}, {204.21, 371.53},
         {204.21, 371.53}, {204.21, 371.53}, {204.21, 371.53}, {204.21, 371.53}, {204.21, 371.53},
         {204.21, 371.53}, {204.07, 373.94}, {204.39, 390.35}, {211.71, 413.72}, {228.66, 433.48},
         {257.41, 447.77}, {297.58, 458.09}, {335.67, 469.00}, {360.76, 484.81}, {376.53, 506.32}}},
    {7, {{197.41, 368.14}, {200.36, 349.89}, {206.62, 317.67}, {213.04, 281.70}, {213.07, 281.38},
         {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38},
         {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38}, {213.07, 281.38},
         {213.37, 274.07}, {211.18, 251.14}, {199.58, 226.06}, {179.84, 207.83}, {154.76, 197.31}}},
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
