#include "game/level/game_car_controller.h"
#include "game/traffic/game_ai_car_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_details.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/vehicle/waypoints.h"
#include "support/vehicle_rig.h"

using namespace engine;
using namespace test_support;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

int linesWith(const Log& log, const std::string& text) {
  const std::vector<LogLine> lines = log.lines();
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](auto& l) { return l.text.find(text) != std::string::npos; }));
}

// The level around the truck: the running level's details, the HUD's two fail objects, a road
// and a "SideRocks" slab under each left wheel (wheels 1 and 3), on the rocks' layer as in a
// level.
class RockCheckTest : public ::testing::Test {
 protected:
  RockCheckTest() {
    e.log().setEcho(false);
    e.addSystem<PhysicsSystem>(e);
    // The bootstrap and the HUD only as the fields the check reads.
    GameObject& level = e.createTemplate("Level");
    details = &level.addComponent<LevelDetails>();
    game = &level.addComponent<GameController>();
    hud = &level.addComponent<IngameUIHandler>();
    game->myLevelDetails = Ref<LevelDetails>(details);
    GameController::instance = Ref<GameController>(game);
    preFail = &e.createObject("PreLf");
    failPage = &e.createObject("LevelFail");
    preFail->setActive(false);
    failPage->setActive(false);
    hud->preLfObj = Ref<GameObject>(preFail);
    hud->levelFailObj = Ref<GameObject>(failPage);
    IngameUIHandler::instance = Ref<IngameUIHandler>(hud);

    addRoad(e, 400);
    for (auto [name, z] : {std::pair{"RockFront", 1.9f}, std::pair{"RockRear", -1.9f}}) {
      GameObject& rock = e.createObject(name);
      rock.setTag("SideRocks");
      rock.transform().setPosition({-1.2f, 0.1f, z});
      auto& collider = rock.addComponent<BoxCollider>();
      collider.size = {1, 0.2f, 1.6f};
      collider.layer = kSideRocksLayer;
      (z > 0 ? rockFront : rockRear) = &rock;
    }
    car = &addTruck<GameCarController>(e, {0, 1.3f, 0});
    car->inputSource = vehicle::InputSource::External;
  }
  ~RockCheckTest() override {
    GameController::instance.reset();
    IngameUIHandler::instance.reset();
  }
  // Seconds of 60 fps frames.
  void run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
      e.runFrame(kFrame);
  }

  Engine e;
  LevelDetails* details;
  GameController* game;
  IngameUIHandler* hud;
  GameObject *preFail, *failPage, *rockFront, *rockRear;
  GameCarController* car;
};

TEST_F(RockCheckTest, TwoWheelsOnRocksForFiveSecondsFailTheOffRoadLevel) {
  run(1);  // settled with its left wheels on the rocks, in a level that is not off-road
  EXPECT_FALSE(car->wheelhitToRock1);
  EXPECT_FALSE(car->isStartTimer);
  EXPECT_EQ(linesWith(e.log(), "wheel collider hit to ::"), 0);

  details->isOffroadLevel = true;
  run(4.9f);
  EXPECT_TRUE(car->wheelhitToRock1);
  EXPECT_FALSE(car->wheelhitToRock2);
  EXPECT_TRUE(car->wheelhitToRock3);
  EXPECT_FALSE(car->wheelhitToRock4);
  EXPECT_TRUE(car->isStartTimer);
  EXPECT_NEAR(car->timer, 4.9f, 0.03f);
  EXPECT_TRUE(e.log().contains("wheel collider hit to ::Ground"));  // wheel 4's ground
  EXPECT_FALSE(preFail->activeSelf());
  run(0.2f);
  EXPECT_TRUE(preFail->activeSelf());
  EXPECT_FALSE(failPage->activeSelf());
  run(2.8f);
  EXPECT_FALSE(failPage->activeSelf());
  run(0.2f);
  EXPECT_TRUE(failPage->activeSelf());
  // Still on the rocks: it counts again toward another fail.
  EXPECT_TRUE(car->isStartTimer);
  EXPECT_NEAR(car->timer, 3.1f, 0.1f);
}

TEST_F(RockCheckTest, AWheelLeavingTheRocksRestartsTheCount) {
  details->isOffroadLevel = true;
  run(4.8f);
  ASSERT_TRUE(car->isStartTimer);
  rockRear->setActive(false);  // wheel 3 drops onto the road for a moment
  run(2 * kFrame);
  EXPECT_FALSE(car->wheelhitToRock3);
  EXPECT_FALSE(car->isStartTimer);
  EXPECT_EQ(car->timer, 0);
  run(1);
  EXPECT_EQ(car->timer, 0);  // one wheel alone never counts
  rockRear->setActive(true);
  car->resetTo({0, 1.3f, 0}, Quat{});
  run(4.8f);
  EXPECT_FALSE(preFail->activeSelf());  // the full five seconds start again
  run(0.4f);
  EXPECT_TRUE(preFail->activeSelf());
}

TEST_F(RockCheckTest, AGapDeeperThanTheProbeKeepsTheLastResult) {
  details->isOffroadLevel = true;
  run(1);
  ASSERT_TRUE(car->isStartTimer);
  float before = car->timer;
  // Lifted 40 units over the road: no probe reaches anything, every flag stays as it was.
  car->body()->setKinematic(true);
  car->transform().setPosition({0, 40, 0});
  run(1);
  EXPECT_TRUE(car->wheelhitToRock1);
  EXPECT_TRUE(car->wheelhitToRock3);
  EXPECT_TRUE(car->isStartTimer);
  EXPECT_GT(car->timer, before + 0.9f);
  EXPECT_TRUE(e.log().contains("wheel collider hit to ::"));
}

// A wheel counts as on the rocks only when they are the nearest thing under it: a rock buried
// under the road is not.
TEST_F(RockCheckTest, ARockBuriedUnderTheRoadIsNotUnderTheWheel) {
  details->isOffroadLevel = true;
  GameObject& rock = e.createObject("Buried");
  rock.setTag("SideRocks");
  rock.transform().setPosition({1.2f, -0.5f, 1.9f});  // under wheel 2, the right front
  auto& collider = rock.addComponent<BoxCollider>();
  collider.size = {1, 0.2f, 1.6f};
  collider.layer = kSideRocksLayer;
  run(1);
  EXPECT_TRUE(car->wheelhitToRock1);
  EXPECT_FALSE(car->wheelhitToRock2);
  EXPECT_TRUE(car->wheelhitToRock3);
}

TEST_F(RockCheckTest, FewWheelsAndAMissingHudEndTheStepSafely) {
  details->isOffroadLevel = true;
  car->wheels.resize(3);  // wheels 1 to 3: 1 and 3 on the rocks
  IngameUIHandler::instance.reset();
  run(5.5f);
  EXPECT_EQ(linesWith(e.log(), "has 3 wheels; it needs four"), 1);
  EXPECT_TRUE(car->wheelhitToRock3);
  EXPECT_FALSE(car->wheelhitToRock4);
  EXPECT_TRUE(e.log().contains("no IngameUIHandler to show the level fail"));
  EXPECT_FALSE(preFail->activeSelf());
}

// The AI hooks: the spawner's first waypoint and the drive gate.
TEST(GameAiCarControllerTest, StartsAtTheSpawnersWaypointAndDrivesOnlyThroughTheGate) {
  Engine e;
  e.log().setEcho(false);
  e.addSystem<PhysicsSystem>(e);
  addRoad(e, 1000, 400);
  GameObject& routeObject = e.createObject("Route");
  auto& route = routeObject.addComponent<vehicle::WaypointContainer>();
  for (int i = 0; i < 10; ++i)
    e.createObject("WP" + std::to_string(i), &routeObject)
        .transform()
        .setPosition({i == 7 ? 40.0f : 0.0f, 0, 30.0f * static_cast<float>(i)});

  auto& car = addTruck(e, {0, 1.2f, 150});  // beside waypoint 5, heading along the route
  auto& start = car.gameObject().addComponent<AiCarStartingWaypoint>();
  start.firstwayPoint = 7;
  start.moveAiNow = false;
  auto& ai = car.gameObject().addComponent<GameAiCarController>();
  ai.waypointsContainer = Ref<vehicle::WaypointContainer>(route);
  runFrames(e, 100);
  EXPECT_EQ(ai.currentWaypointIndex, 7);
  EXPECT_EQ(car.input.throttle, 0);  // gate closed: nothing from the AI
  EXPECT_EQ(car.input.steering, 0);
  EXPECT_LT(std::abs(car.speedKmh()), 0.5f);

  start.moveAiNow = true;  // takes effect at the next step
  runFrames(e, 1);
  EXPECT_GT(car.input.throttle, 0);
  EXPECT_GT(car.input.steering, 0);  // waypoint 7 lies off to the right
  runFrames(e, 300);
  EXPECT_GE(ai.currentWaypointIndex, 7);
  EXPECT_GT(car.transform().position().x, 5);

  // Without its starting-waypoint data a car stays parked and says why once.
  auto& bare = addTruck(e, {-100, 1.2f, 0}, {}, "Bare");
  bare.gameObject().addComponent<GameAiCarController>().waypointsContainer =
      Ref<vehicle::WaypointContainer>(route);
  runFrames(e, 100);
  EXPECT_EQ(bare.input.throttle, 0);
  EXPECT_EQ(linesWith(e.log(), "'Bare' has no AiCarStartingWaypoint"), 1);
}

}  // namespace
