// Traffic is met: on every level with traffic, the truck driving the level's line passes several
// awake traffic cars, and the first of them well before the finish.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/level/ingame_ui_handler.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/spawn_traffic.h"
#include "support/ingame_rig.h"

namespace {

constexpr float kMeetDistance = 40;  // m: a car this near and driving is one the player meets
constexpr std::size_t kMet = 3;

TEST(TrafficMetTest, DrivingTheLevelsLineMeetsSeveralAwakeCars) {
  const auto assets = test::shippedInGameAssets();
  for (const auto& theme : assets->content.levels) {
    for (const content::LevelData& data : theme) {
      if (!data.hasTraffic()) continue;
      SCOPED_TRACE(std::to_string(data.theme) + ":" + std::to_string(data.number));
      scenes::InGameOptions options;
      options.autopilot = true;
      test::InGameRig rig(assets, options);
      rig.start(data.theme, data.number);
      std::set<const engine::GameObject*> met;
      float firstMeet = -1, finished = -1;
      for (int f = 0; f < 60 * 240 && finished < 0; ++f) {
        rig.frames(1);
        const engine::GameObject* truck = rig.truck();
        const SpawnTraffic* spawn = SpawnTraffic::instance.get();
        ASSERT_TRUE(truck && spawn);
        for (const auto& v : spawn->ai_vehiclesList) {
          const engine::GameObject* car = v.get() ? v->child(0) : nullptr;
          if (!car || !car->activeSelf()) continue;  // asleep: not met
          if (engine::distance(car->transform().position(), truck->transform().position()) >
              kMeetDistance)
            continue;
          if (met.insert(v.get()).second && firstMeet < 0) firstMeet = f / 60.0f;
        }
        const IngameUIHandler* hud = IngameUIHandler::instance.get();
        if (hud && hud->preLcObj && hud->preLcObj->activeSelf()) finished = f / 60.0f;
      }
      ASSERT_GT(finished, 0) << "the autopilot reached the finish";
      EXPECT_GE(met.size(), kMet);
      EXPECT_GT(firstMeet, 0);
      EXPECT_LT(firstMeet, 0.5f * finished) << "traffic is met along the way, not only at its end";
    }
  }
}

}  // namespace
