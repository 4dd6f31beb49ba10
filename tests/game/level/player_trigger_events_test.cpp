/*
 * Sends the truck an enter event for a zone and then watches pages, sounds, physics and car
 * settings. Driving brings a level up to the point where the briefing is accepted; its zone helper
 * makes a trigger box with a given name and tag, and enter delivers the event directly, so the
 * truck need not move. Timed effects are checked with one look just before the expected moment and
 * one just after.
 */
#include "game/level/player_trigger_events.h"

#include <gtest/gtest.h>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/truck_speed_trigger.h"
#include "game/ui/small_behaviours.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;

struct Driving {
  test::LevelScene scene;
  explicit Driving(test::LevelSceneOptions o = {}) : scene(std::move(o)) {
    scene.start();
    scene.frames(2);
    scene.acceptBriefing();
  }
  GameObject& zone(const std::string& name, const std::string& tag = "Untagged") {
    GameObject& z = scene.engine.createObject(name);
    z.setTag(tag);
    z.addComponent<engine::BoxCollider>().isTrigger = true;
    return z;
  }
  void enter(GameObject& z) {
    scene.engine.dispatchTrigger(*scene.truck(), z, engine::Engine::TriggerPhase::Enter);
  }
  bool shown(const char* page) { return scene.active(std::string("IngameCanvas/") + page); }
};

TEST(PlayerTriggerEventsTest, FailZoneShowsThePreFailNextFrameAndThePageThreeSecondsLater) {
  Driving d;
  d.scene.run(1);
  d.enter(d.zone("FailZone", "LFTrigger"));
  EXPECT_TRUE(d.scene.engine.log().contains("triggered to ::FailZone"));
  EXPECT_FALSE(d.shown("PreLevelFail"));
  d.scene.frames(1);
  EXPECT_TRUE(d.shown("PreLevelFail"));
  d.scene.run(2.9f);
  EXPECT_FALSE(d.shown("LevelFail"));
  d.scene.run(0.2f);
  EXPECT_TRUE(d.shown("LevelFail"));
  // This route leaves the countdown running, the truck in place and the controls shown.
  IngameUIHandler& hud = d.scene.hud();
  EXPECT_TRUE(hud.isStartTimer);
  // Driven time adds up to 1 + 2.9 + 0.2 = 4.1 s; the tolerance covers the single frame in
  // between.
  EXPECT_NEAR(hud.totalTime, 90 - 4.1f, 0.05f);
  EXPECT_TRUE(d.scene.truck()->activeSelf());
  EXPECT_TRUE(d.shown("PlayAreaUI"));
  EXPECT_TRUE(d.shown("KavoCanvas"));
}

TEST(PlayerTriggerEventsTest, FinishFreezesTheTruckAndShowsTheCompletePageFiveSecondsLater) {
  Driving d;
  d.scene.run(1);
  // The finish comes from the level itself rather than from the zone helper, so its own name and
  // tag are what the handler sees.
  GameObject& finish = *d.scene.game().currentLevelObj->findChild("FinishPoint");
  d.enter(finish);
  EXPECT_TRUE(d.shown("PreLevelComplete"));
  EXPECT_FALSE(d.shown("PlayAreaUI"));
  EXPECT_FALSE(d.scene.hud().isStartTimer);
  EXPECT_TRUE(d.scene.truck()->getComponent<engine::RigidBody>()->isKinematic());
  for (auto& p : EnableConfetti::instance->particles)
    EXPECT_TRUE(p->activeSelf());
  // The two looks fall 4.9 s and 5.1 s after the finish, on either side of the page change.
  d.scene.run(4.9f);
  EXPECT_FALSE(d.shown("LevelComplete"));
  d.scene.run(0.2f);
  EXPECT_TRUE(d.shown("LevelComplete"));
  EXPECT_FALSE(d.shown("PreLevelComplete"));
  EXPECT_FALSE(d.scene.truck()->activeSelf());
  EXPECT_FALSE(d.scene.game().myTheme->getComponent<engine::AudioSource>()->enabled());
}

TEST(PlayerTriggerEventsTest, SpeedZonesSetDriveTypeAndTorqueUntilTheNextZone) {
  Driving d;
  auto& car = *d.scene.truck()->getComponent<vehicle::CarController>();
  struct Case {
    bool increase;
    float torque;
    vehicle::DriveType drive;
  };
  // The last case raises the torque again with another number, which shows that the value is taken
  // from the zone just entered and not from a fixed pair.
  for (const Case c : {Case{true, 5200, vehicle::DriveType::BiasedAllWheelDrive},
                       Case{false, 2100, vehicle::DriveType::RearWheelDrive},
                       Case{true, 4800, vehicle::DriveType::BiasedAllWheelDrive}}) {
    GameObject& z = d.zone("TruckSpeedTrigger");
    auto& s = z.addComponent<TruckSpeedTrigger>();
    s.isSpeedIncreaseTrigger = c.increase;
    s.speedVal = c.torque;
    d.enter(z);
    d.scene.run(1);
    EXPECT_EQ(car.settings.driveType, c.drive);
    EXPECT_EQ(car.settings.maxEngineTorque, c.torque);
  }
  // A zone named like a speed zone without its settings changes nothing and says why.
  d.enter(d.zone("TruckSpeedTrigger"));
  // 4800 is the torque of the last case above, still in force.
  EXPECT_EQ(car.settings.maxEngineTorque, 4800);
  EXPECT_TRUE(d.scene.engine.log().contains("has no TruckSpeedTrigger settings"));
}

TEST(PlayerTriggerEventsTest, WaterfallZonesSwitchTheWaterfallSound) {
  Driving d;
  GameObject& sound = *d.scene.truck()->findChild("WaterfallSound");
  EXPECT_FALSE(sound.activeSelf());
  d.enter(d.zone("WaterfallEnterTrigger"));
  EXPECT_TRUE(sound.activeSelf());
  d.enter(d.zone("WaterfallExitTrigger"));
  EXPECT_FALSE(sound.activeSelf());
}

TEST(PlayerTriggerEventsTest, TheProximitySphereComesOnAtFiveSecondsOnlyWithTraffic) {
  // Both runs wait the same time, so the traffic option alone decides the result.
  for (bool traffic : {false, true}) {
    test::LevelSceneOptions o;
    o.traffic = traffic;
    test::LevelScene scene(o);
    scene.start();
    scene.frames(1);  // the truck's behaviours start with the next frame
    // The looks fall at about 4.95 s and 5.05 s, on either side of the 5 s mark.
    scene.run(4.95f);
    GameObject& sphere = *scene.truck()->findChild("ProximitySphere");
    EXPECT_FALSE(sphere.activeSelf());
    scene.run(0.1f);
    EXPECT_EQ(sphere.activeSelf(), traffic);
  }
}

}  // namespace
