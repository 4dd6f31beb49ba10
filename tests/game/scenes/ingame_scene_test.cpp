// The driving scene as the game builds it from the shipped content, on the real physics world:
// what the scene holds, and the level rules acting on real bodies, triggers and ray casts.
#include "game/scenes/ingame_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/standard_systems.h"
#include "game/autopilot/autopilot_run.h"
#include "game/level/enable_goods_in_truck.h"
#include "game/level/finish_point.h"
#include "game/level/game_car_controller.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_details.h"
#include "game/level/player_trigger_events.h"
#include "game/level/truck_speed_trigger.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/game_ai_car_controller.h"
#include "game/traffic/spawn_traffic.h"
#include "game/traffic/sphere_radius.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/driving_camera.h"
#include "platform/vehicle/waypoints.h"
#include "support/ingame_world.h"
#include "support/temp_dir.h"

namespace {

using content::LevelData;
using engine::GameObject;
using engine::Vec3;
using test::InGameWorld;

// Builds the driving scene from the shipped content and checks it against that same content, which
// shipped() hands out. Most tests open with startSettled(), then move the truck, cargo or traffic
// by hand, step an exact number of frames, and read the outcome from the HUD, the level's
// singletons and the log. The limit tests feed in changed content through edited() or pick an
// index that does not exist. The last tests register the game's own scene list on a bare engine
// and load the driving scene by name or index, as a retry or a broken level file needs.
const scenes::InGameAssets& shipped() {
  return *test::shippedInGameAssets();
}

// Looks at direct children only and keeps their order, which the speed zone check relies on when
// it pairs the i-th trigger with the i-th zone of the data.
std::vector<GameObject*> childrenNamed(const GameObject& parent, const std::string& name) {
  std::vector<GameObject*> out;
  for (GameObject* c : parent.children())
    if (c->name() == name) out.push_back(c);
  return out;
}

// Also direct children only. A level without such a child gives an empty list, which is then
// compared with a count of zero.
std::vector<GameObject*> childrenTagged(const GameObject& parent, const std::string& tag) {
  std::vector<GameObject*> out;
  for (GameObject* c : parent.children())
    if (c->compareTag(tag)) out.push_back(c);
  return out;
}

// An object without a collider answers false, so a missing one fails the check and does not crash
// the test.
bool isTrigger(const GameObject& o) {
  auto* c = o.getComponent<engine::Collider>();
  return c && c->isTrigger;
}

// Counts lines, not occurrences within a line. Tests compare it with 1 to show that a message is
// written once and not on each frame.
int linesWith(const engine::Log& log, const std::string& text) {
  const std::vector<engine::LogLine> lines = log.lines();
  return static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [&](auto& l) { return l.text.find(text) != std::string::npos; }));
}

// Meant for the player's truck: traffic cars carry the plain vehicle::CarController and would fail
// the check.
GameCarController& carOf(GameObject& truck) {
  auto* car = truck.getComponent<GameCarController>();
  EXPECT_NE(car, nullptr);
  return *car;
}

// Starts the level, accepts the briefing and lets the truck and its cargo settle.
void startSettled(InGameWorld& w, int theme, int level) {
  w.start(theme, level);
  w.acceptBriefing();
  // Positions and velocities read after this are those of a load that has come to rest, so later
  // movement is due to the test's own action.
  w.run(1.5f);
  ASSERT_NE(w.truck(), nullptr);
}

// --- What the scene holds ---------------------------------------------------------------------

TEST(InGameScene, EveryLevelIsAnInactiveLevelObjectBuiltFromItsData) {
  InGameWorld w;
  w.start(1, 1);
  GameController& game = w.game();
  const auto& themes = game.themeLevels;
  for (int t = 1; t <= 4; ++t) {
    // Themes and levels count from 1 and the arrays from 0, so theme 2 level 5 is themes[1][4].
    // The size is asserted first because the inner loop indexes five entries.
    ASSERT_EQ(themes[static_cast<std::size_t>(t - 1)].size(), 5u);
    for (int n = 1; n <= 5; ++n) {
      const LevelData& data = *shipped().content.level(t, n);
      const content::ThemeLook& look = *shipped().content.theme(t);
      SCOPED_TRACE(data.name);
      GameObject* level =
          themes[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(n - 1)].get();
      ASSERT_NE(level, nullptr);
      // All the levels are built, but only the one passed to start() may be switched on.
      EXPECT_EQ(level->activeSelf(), t == 1 && n == 1);

      auto* d = level->getComponent<LevelDetails>();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->levelTime, data.levelTime);
      EXPECT_EQ(d->levelReward, data.levelReward);
      EXPECT_EQ(d->star1_Time, data.star1_Time);
      EXPECT_EQ(d->star2_Time, data.star2_Time);
      EXPECT_EQ(d->isSnowTheme, data.isSnowTheme);
      EXPECT_EQ(d->offroadHillMountain, data.offroadHillMountain);
      EXPECT_EQ(d->isOffroadLevel, data.isOffroadLevel);
      EXPECT_EQ(d->theme_SkyColor, look.theme_SkyColor);
      EXPECT_EQ(d->theme_skybox, look.skybox);
      ASSERT_TRUE(d->levelTheme);
      // The level refers to its theme as a template; the theme of a running level is reached
      // through game.myTheme.
      EXPECT_TRUE(d->levelTheme->isTemplate());
      auto* ambient = d->levelTheme->getComponent<engine::AudioSource>();
      ASSERT_NE(ambient, nullptr);
      EXPECT_EQ(ambient->clip, look.ambientClip);
      ASSERT_TRUE(d->playerSpawnPos);
      EXPECT_LT(
          engine::distance(d->playerSpawnPos->transform().position(), data.playerSpawnPos.position),
          1e-3f);

      for (const char* name : {"Road", "Ground"}) {
        GameObject* surface = level->findChild(name);
        ASSERT_NE(surface, nullptr) << name;
        EXPECT_TRUE(surface->compareTag("Ground"));
        EXPECT_NE(surface->getComponent<engine::MeshCollider>(), nullptr);
        auto* mesh = surface->getComponent<engine::MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->isStatic);
      }
      // The road collides on a coarse strip, not on its drawn triangles.
      const scenes::LevelAssets& la = *shipped().level(t, n);
      // The strip must have less than a quarter of the drawn road's indices: a road drawn with
      // 4000 needs a collision mesh of under 1000.
      EXPECT_LT(la.roadCollision->indices.size() * 4, la.road->indices.size());

      GameObject* finish = level->findChild("FinishPoint");
      ASSERT_NE(finish, nullptr);
      EXPECT_TRUE(finish->compareTag("LCTrigger"));
      EXPECT_TRUE(isTrigger(*finish));
      auto* marker = finish->getComponent<FinishPoint>();
      ASSERT_NE(marker, nullptr);
      EXPECT_TRUE(marker->cylinder);

      // Fail zones are found by tag, and only their number is compared, so their order is free.
      std::vector<GameObject*> fails = childrenTagged(*level, "LFTrigger");
      EXPECT_EQ(fails.size(), data.failZones.size());
      for (GameObject* f : fails)
        EXPECT_TRUE(isTrigger(*f));

      std::vector<GameObject*> speeds = childrenNamed(*level, "TruckSpeedTrigger");
      // The sizes must agree before the loop, which uses one index for both lists.
      ASSERT_EQ(speeds.size(), data.speedZones.size());
      for (std::size_t i = 0; i < speeds.size(); ++i) {
        auto* s = speeds[i]->getComponent<TruckSpeedTrigger>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->isSpeedIncreaseTrigger, data.speedZones[i].isSpeedIncreaseTrigger);
        EXPECT_EQ(s->speedVal, data.speedZones[i].speedVal);
        EXPECT_TRUE(isTrigger(*speeds[i]));
      }
      // Entering and leaving a waterfall are separate triggers, so each count must equal the
      // number of waterfalls.
      EXPECT_EQ(childrenNamed(*level, "WaterfallEnterTrigger").size(), data.waterfalls.size());
      EXPECT_EQ(childrenNamed(*level, "WaterfallExitTrigger").size(), data.waterfalls.size());

      GameObject* rocks = level->findChild("SideRocks");
      // Checks both directions: off-road levels must have the rocks and the others must not.
      EXPECT_EQ(rocks != nullptr, data.isOffroadLevel);
      if (rocks) {
        EXPECT_TRUE(rocks->compareTag("SideRocks"));
        EXPECT_NE(rocks->getComponent<engine::MeshCollider>(), nullptr);
      }

      GameObject* traffic = level->findChild("Traffic");
      // Traffic likewise exists exactly when the data asks for it, so a level without it passes by
      // having no such child.
      EXPECT_EQ(traffic != nullptr, data.hasTraffic());
      if (traffic) {
        auto* spawn = traffic->getComponent<SpawnTraffic>();
        ASSERT_NE(spawn, nullptr);
        EXPECT_EQ(spawn->totalOneWayVehicles, data.oneWay.vehicleCount);
        EXPECT_EQ(spawn->totalTwoWayVehicles, data.twoWay.vehicleCount);
        EXPECT_EQ(spawn->oneWaySpawnPoints, data.oneWay.spawnPoints);
        EXPECT_EQ(spawn->twoWaySpawnPonts, data.twoWay.spawnPoints);
        EXPECT_EQ(spawn->TrafficVehicles.size(), shipped().content.trafficCars.size());
        // The level's waypoints come first, so the spawn indices mean what the data says.
        ASSERT_TRUE(spawn->oneWay_WaypointContainer);
        // Runs over the data's count and not the container's, since the scene may hold further
        // waypoints after these.
        for (std::size_t i = 0; i < data.oneWay.waypoints.size(); ++i)
          EXPECT_LT(engine::distance(spawn->oneWay_WaypointContainer->position(i),
                                     data.oneWay.waypoints[i]),
                    1e-3f);
      }
      auto* line = level->getComponent<scenes::AutopilotLine>();
      ASSERT_NE(line, nullptr);
      EXPECT_GT(line->points.size(), 10u);
    }
  }
}

TEST(InGameScene, TrucksAndTrafficCarsAreTemplatesOfTheContent) {
  InGameWorld w;
  w.start(1, 1);
  GameController& game = w.game();
  const auto& trucks = shipped().content.trucks;
  ASSERT_EQ(game.myVehicles.size(), trucks.size());
  // The templates keep the order of the content, so one index names the same truck in both lists.
  for (std::size_t i = 0; i < trucks.size(); ++i) {
    SCOPED_TRACE(trucks[i].name);
    GameObject& t = *game.myVehicles[i];
    EXPECT_TRUE(t.isTemplate());
    EXPECT_EQ(t.getComponent<engine::RigidBody>()->mass, trucks[i].mass);
    EXPECT_NE(t.getComponent<engine::BlobShadow>(), nullptr);
    auto& car = *t.getComponent<GameCarController>();
    EXPECT_EQ(car.settings.maxEngineTorque, trucks[i].maxEngineTorque);
    EXPECT_EQ(car.settings.maxSteerAngle, trucks[i].steerAngle);
    EXPECT_EQ(car.settings.topSpeedKmh, trucks[i].topSpeed);
    // Two wheels to an axle: a truck with three axles has six.
    EXPECT_EQ(car.wheels.size(), static_cast<std::size_t>(trucks[i].axles * 2));
    for (auto& wheel : car.wheels)
      EXPECT_EQ(wheel->grip, trucks[i].grip);

    auto& goods = *t.getComponent<EnableGoodsInTruck>();
    ASSERT_EQ(goods.allGoods.size(), shipped().content.cargoSets.size());
    for (std::size_t s = 0; s < goods.allGoods.size(); ++s) {
      GameObject& set = *goods.allGoods[s];
      // On the template each cargo set is switched off; in a started level the chosen load is
      // listed in myGoodsList.
      EXPECT_FALSE(set.activeSelf());
      ASSERT_EQ(set.childCount(), shipped().content.cargoSets[s].items.size());
      for (std::size_t k = 0; k < set.childCount(); ++k) {
        GameObject& item = *set.child(k);
        const content::CargoItem& data = shipped().content.cargoSets[s].items[k];
        ASSERT_NE(item.getComponent<Goods>(), nullptr);
        EXPECT_EQ(item.getComponent<engine::RigidBody>()->mass, data.mass);
        // The HUD's icon for it: a carton, a drum or a crate.
        EXPECT_EQ(item.getComponent<Goods>()->icon, data.kind == content::CargoKind::Box ? "box"
                                                    : data.kind == content::CargoKind::Barrel
                                                        ? "barrel"
                                                        : "crate");
      }
    }
    auto& triggers = *t.getComponent<PlayerTriggerEvents>();
    ASSERT_TRUE(triggers.sphere);
    // The sphere starts switched off on the template. In a running level it is what wakes the
    // traffic it reaches.
    EXPECT_FALSE(triggers.sphere->activeSelf());
    EXPECT_NE(triggers.sphere->getComponent<SphereRadius>(), nullptr);
    auto* sphere = triggers.sphere->getComponent<engine::SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_EQ(sphere->layer, scenes::kProximityLayer);
    ASSERT_TRUE(triggers.waterFallSound);
    EXPECT_EQ(triggers.waterFallSound->getComponent<engine::AudioSource>()->clip, "waterfall");
  }

  GameObject* level = w.level();
  ASSERT_NE(level, nullptr);
  // Stays null if the level has no Traffic child. The loop over theme 2 below then fills it, the
  // last level with traffic winning, and the assertion after it stops the test if none had any.
  auto* spawn = level->findChild("Traffic")
                    ? level->findChild("Traffic")->getComponent<SpawnTraffic>()
                    : nullptr;
  // Level 1 has no traffic: take the templates from a level that has.
  for (auto& l : game.theme_2_Levels())
    if (GameObject* t = l->findChild("Traffic")) spawn = t->getComponent<SpawnTraffic>();
  ASSERT_NE(spawn, nullptr);
  for (auto& ref : spawn->TrafficVehicles) {
    GameObject& parent = *ref;
    SCOPED_TRACE(parent.name());
    EXPECT_TRUE(parent.compareTag("AI_Vehicle"));
    // The sensing box sits on the parent and the car is its first child. The car can then be
    // switched off to sleep while the parent's box stays in the world for the sphere to find.
    auto* box = parent.getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->layer, scenes::kTrafficSenseLayer);
    GameObject* car = parent.child(0);
    ASSERT_NE(car, nullptr);
    // Only the player's truck can fail the level over rocks: traffic has no rock check.
    ASSERT_NE(car->getComponent<vehicle::CarController>(), nullptr);
    EXPECT_EQ(car->getComponent<GameCarController>(), nullptr);
    EXPECT_NE(car->getComponent<GameAiCarController>(), nullptr);
    EXPECT_NE(car->getComponent<engine::RigidBody>(), nullptr);
    EXPECT_NE(car->getComponent<AiCarStartingWaypoint>(), nullptr);
    EXPECT_EQ(car->getComponent<vehicle::CarController>()->wheels.size(), 4u);
    GameObject* sense = nullptr;
    // The car carries a sensing trigger of its own, found by tag among its direct children.
    for (GameObject* c : car->children())
      if (c->compareTag("Ai_VehicleChildTrigger")) sense = c;
    ASSERT_NE(sense, nullptr);
    EXPECT_TRUE(isTrigger(*sense));
    EXPECT_EQ(sense->getComponent<engine::Collider>()->layer, scenes::kTrafficSenseLayer);
  }

  // The sensing colliders meet the proximity sphere and nothing else.
  engine::PhysicsSystem& physics = *engine::physicsOf(w.engine);
  // Asks about each of the 32 layers from both sides, so the two sensing layers must meet each
  // other and nothing else, not even themselves. A contact with a road or truck layer would set
  // off wake-ups that have nothing to do with distance.
  for (int layer = 0; layer < 32; ++layer) {
    EXPECT_EQ(physics.layerCollides(scenes::kTrafficSenseLayer, layer),
              layer == scenes::kProximityLayer);
    EXPECT_EQ(physics.layerCollides(scenes::kProximityLayer, layer),
              layer == scenes::kTrafficSenseLayer);
  }
}

TEST(InGameScene, TheChosenLevelStartsWithTheTruckItsCargoAndTheCamera) {
  InGameWorld w;
  startSettled(w, 3, 2);
  GameController& game = w.game();
  // Index 1 is level 2, matching the start(3, 2) made through startSettled().
  EXPECT_EQ(game.currentLevelObj.get(), game.theme_3_Levels()[1].get());
  GameObject& truck = *w.truck();
  const LevelData& data = *shipped().content.level(3, 2);
  // The tolerance of 1.5 leaves room for the truck to drop and roll a little while settling.
  EXPECT_LT(engine::distance(truck.transform().position(), data.playerSpawnPos.position), 1.5f);

  // A late set (themes 1 and 3), riding at rest in the bed.
  auto& goods = *EnableGoodsInTruck::instance;
  ASSERT_FALSE(goods.myGoodsList.empty());
  // The items lie under their cargo set, so the first item's parent tells which set was chosen.
  const GameObject* set = goods.myGoodsList.front()->parent();
  auto at = std::find_if(goods.allGoods.begin(), goods.allGoods.end(),
                         [&](auto& s) { return s.get() == set; });
  // Sets 0 to 4 are the early ones and a late theme draws from index 5 upwards. This is why
  // content cut down to five sets leaves such a theme without cargo.
  EXPECT_GE(at - goods.allGoods.begin(), 5);
  for (auto& item : goods.myGoodsList) {
    // Measured in the truck's own space, so the bounds hold whichever way it faces or leans: more
    // than 0.5 above its origin and within 1.2 to either side.
    Vec3 local = truck.transform().inverseTransformPoint(item->transform().position());
    EXPECT_GT(local.y, 0.5f) << item->name();
    EXPECT_LT(std::abs(local.x), 1.2f) << item->name();
    // Speed relative to the truck, not to the world, so a truck that still rolls slightly does not
    // make a resting load look loose.
    const Vec3 slip = item->getComponent<engine::RigidBody>()->velocity() -
                      truck.getComponent<engine::RigidBody>()->velocity();
    EXPECT_LT(engine::length(slip), 0.2f) << item->name();
  }

  GameObject* rig = w.engine.find("KavoCamera");
  ASSERT_NE(rig, nullptr);
  EXPECT_EQ(rig->getComponent<vehicle::DrivingCamera>()->target.get(), &truck);
  EXPECT_LT(engine::distance(rig->transform().position(), truck.transform().position()), 20.0f);
  EXPECT_TRUE(rig->child(1)->activeSelf()) << "snow on a snow level";
  ASSERT_TRUE(game.myTheme);
  // Being present is not enough: the theme's sound source must be active and enabled to play.
  EXPECT_TRUE(game.myTheme->getComponent<engine::AudioSource>()->isActiveAndEnabled());
}

// The scenery's solids are all built at load and then only those near the truck stay in the
// world: the ones within reach are solid to a ray, the ones well beyond it are not there.
TEST(InGameScene, OnlyTheScenerySolidsNearTheTruckAreInThePhysicsWorld) {
  InGameWorld w;
  startSettled(w, 1, 1);
  GameObject* solids = w.engine.find("SceneryColliders");
  ASSERT_NE(solids, nullptr);
  const Vec3 truck = w.truck()->transform().position();
  auto& physics = *engine::physicsOf(w.engine);
  int near = 0, far = 0;
  for (GameObject* solid : solids->children()) {
    auto* c = solid->getComponent<engine::Collider>();
    ASSERT_NE(c, nullptr);
    Vec3 at = solid->transform().position();
    // Horizontal distance only, so solids on a hillside are judged as those on the flat are.
    const float d = std::hypot(at.x - truck.x, at.z - truck.z);
    // Only clear cases are judged: on between 60 and 90 m, off beyond 110. The gap around the
    // switching distance is skipped, so the test does not depend on the exact edge.
    if (d > 60 && d < 90) {
      ++near;
      EXPECT_TRUE(c->enabled()) << d << " m away";
    } else if (d > 110) {
      ++far;
      EXPECT_FALSE(c->enabled()) << d << " m away";
    } else {
      continue;
    }
    // Straight down onto it from above: the solid is there exactly when it is switched on.
    auto hit = physics.raycast(at + Vec3{0, 40, 0}, {0, -1, 0}, 41);
    // Compares both ways: an enabled solid must be the thing hit, and a disabled one must not be.
    // This catches a collider whose flag changed while the physics world kept its old shape.
    EXPECT_EQ(hit && hit->object == solid, c->enabled()) << d << " m away";
  }
  // Without these two counts the loop could pass by finding nothing to check.
  EXPECT_GT(near, 0);
  EXPECT_GT(far, 0);
}

// --- Zones on the physics world -----------------------------------------------------------------

TEST(InGameScene, DrivingIntoAFailZoneShowsThePreFailAndThePageThreeSecondsLater) {
  InGameWorld w;
  startSettled(w, 1, 2);
  const content::FailZone& zone = shipped().content.level(1, 2)->failZones.at(0);
  IngameUIHandler& hud = w.hud();
  // The truck is put straight into the middle of the zone; three frames give the physics time to
  // report the trigger.
  carOf(*w.truck()).resetTo(zone.box.center, zone.box.rotation());
  w.frames(3);
  EXPECT_TRUE(hud.preLfObj->activeInHierarchy());
  EXPECT_FALSE(hud.levelFailObj->activeInHierarchy());
  const float before = hud.totalTime;
  // The page is still closed after 2.8 s and open after 3.1, which brackets the delay of three
  // seconds.
  w.run(2.8f);
  EXPECT_FALSE(hud.levelFailObj->activeInHierarchy());
  w.run(0.3f);
  EXPECT_TRUE(hud.levelFailObj->activeInHierarchy());
  EXPECT_TRUE(hud.isStartTimer) << "the zone's route leaves the countdown running";
  // About 3.1 s have passed since the value was read, so a countdown that kept running has lost
  // more than 3.
  EXPECT_LT(hud.totalTime, before - 3);
  // This route leaves the truck in the scene, unlike the cargo route, which switches it off.
  EXPECT_TRUE(w.truck()->activeInHierarchy());
}

TEST(InGameScene, SpeedZonesSwitchDriveTypeAndTorque) {
  InGameWorld w;
  startSettled(w, 1, 4);
  const auto& zones = shipped().content.level(1, 4)->speedZones;
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_TRUE(zones[0].isSpeedIncreaseTrigger);
  ASSERT_FALSE(zones[1].isSpeedIncreaseTrigger);
  GameCarController& car = carOf(*w.truck());
  // The starting drive type, without which the return to rear-wheel drive below would prove
  // nothing.
  EXPECT_EQ(car.settings.driveType, vehicle::DriveType::RearWheelDrive);
  struct Step {
    std::size_t zone;
    vehicle::DriveType drive;
  };
  // The zones' volumes are there but never drawn; the triggers work all the same (below).
  int volumes = 0;
  // Other levels hold volumes too, so only those active in the hierarchy count: two for this
  // level's two zones.
  for (auto* mesh : w.engine.findObjectsOfType<engine::MeshRenderer>())
    if (mesh->gameObject().name() == "Volume" && mesh->gameObject().activeInHierarchy()) {
      ++volumes;
      EXPECT_FALSE(mesh->enabled());
    }
  EXPECT_EQ(volumes, 2);
  // The order matters. The increasing zone changes the drive type first, so the second step shows
  // a real switch back and not a value that never changed.
  for (Step s : {Step{0, vehicle::DriveType::BiasedAllWheelDrive},
                 Step{1, vehicle::DriveType::RearWheelDrive}}) {
    car.resetTo(zones[s.zone].box.center, zones[s.zone].box.rotation());
    w.frames(3);
    EXPECT_EQ(car.settings.driveType, s.drive);
    EXPECT_EQ(car.settings.maxEngineTorque, zones[s.zone].speedVal);
  }
}

// The truck hovering (kinematic) with wheels 1 and 3 (its left wheels) over two real rocks.
// Where a vehicle stands with its first and third wheels (the left ones) on two big rocks of
// off-road level 4:`level`, 30 m or more from `awayFrom` when given.
bool rockPose(const vehicle::CarController& c, Vec3& position, engine::Quat& rotation,
              int level = 1, std::optional<Vec3> awayFrom = {}) {
  // Wheel positions are taken in the vehicle's own space, so the pose can be worked out wherever
  // it now stands. Index 0 is the front left wheel and index 2 the one behind it.
  auto local = [&](std::size_t i) {
    return c.transform().inverseTransformPoint(c.wheels[i]->transform().position());
  };
  const Vec3 front = local(0), rear = local(2);
  const float base = engine::distance(front, rear);
  const auto& rocks = shipped().level(4, level)->sideRocks;
  // Pairs each rock with at most the three after it in the list, and takes the first pair that
  // fits.
  for (std::size_t i = 0; i < rocks.size(); ++i)
    for (std::size_t j = i + 1; j < rocks.size() && j < i + 4; ++j) {
      const Vec3 a = rocks[i].position, b = rocks[j].position;
      Vec3 d = b - a;
      // The height difference is dropped, so the vehicle is laid level and the distance between
      // the rocks is compared on the flat. It may differ from the wheel spacing by 0.2 at most.
      d.y = 0;
      if (std::abs(engine::length(d) - base) > 0.2f) continue;
      if (awayFrom && engine::distance(a, *awayFrom) < 30) continue;
      // Both rocks must measure at least 0.9 each way on the ground, which leaves room for the 0.2
      // by which the spacing may be off.
      if (std::min({rocks[i].size.x, rocks[i].size.z, rocks[j].size.x, rocks[j].size.z}) < 0.9f)
        continue;
      // Faces from rock a to rock b and puts the front wheel over b, raised by 1.2. With wheels at
      // x -1, z 2 and -2, and rocks at z 0 and 4, the rotation is none and the position is (0, 0,
      // 4) - (-1, 0, 2) + (0, 1.2, 0) = (1, 1.2, 2). The front wheel then lies over z 4 and the
      // rear one over z 0.
      rotation = engine::Quat::lookRotation(d);
      position = b - rotation * Vec3{front.x, 0, front.z} + Vec3{0, 1.2f, 0};
      return true;
    }
  // No fitting pair leaves the pose unset, so callers assert the result before using it.
  return false;
}

// Holds the player's truck still over two rocks of level 4-1. SetUp() finds the pose once and
// place() applies it, shifted if asked, so a test can take the truck off the rocks and put it back
// exactly.
class RockCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    startSettled(w, 4, 1);
    car = &carOf(*w.truck());
    // A kinematic body does not fall or roll, so the wheels stay over the rocks for as long as a
    // test waits.
    truckBody()->setKinematic(true);
    found = rockPose(*car, position, rotation);
    // A fatal failure in SetUp() keeps the test body from running, so place() never uses an unset
    // pose.
    ASSERT_TRUE(found);
  }
  engine::RigidBody* truckBody() const { return w.truck()->getComponent<engine::RigidBody>(); }
  // The offset is in world axes; a caller wanting the truck's own sideways direction turns it by
  // rotation first.
  void place(Vec3 offset = {}) {
    w.truck()->transform().setPositionAndRotation(position + offset, rotation);
  }

  InGameWorld w;
  GameCarController* car = nullptr;
  bool found = false;
  Vec3 position;
  engine::Quat rotation;
};

TEST_F(RockCheck, TwoWheelsOverRocksFailTheLevelAfterFiveSecondsUnbroken) {
  IngameUIHandler& hud = w.hud();
  place();
  w.frames(2);
  // The flags count from 1 and the wheels from 0, so flags 1 and 3 belong to the wheels at index 0
  // and 2. Flag 2, on the other side, must stay clear.
  EXPECT_TRUE(car->wheelhitToRock1);
  EXPECT_TRUE(car->wheelhitToRock3);
  EXPECT_FALSE(car->wheelhitToRock2);
  EXPECT_TRUE(car->isStartTimer);
  w.run(4.7f);
  // Nearly at the limit of five seconds, so the break that follows throws away almost a whole
  // count.
  EXPECT_GT(car->timer, 4.5f);
  // Off the rocks for a moment: the count starts again.
  place(rotation * Vec3{3, 0, 0});
  w.frames(2);
  EXPECT_FALSE(car->isStartTimer);
  EXPECT_EQ(car->timer, 0);
  place();
  // By now the wheels have spent about 9.5 s over rocks in total, but only 4.8 without a break, so
  // nothing has failed. Another 0.4 s passes the five seconds.
  w.run(4.8f);
  EXPECT_FALSE(hud.preLfObj->activeInHierarchy());
  w.run(0.4f);
  EXPECT_TRUE(hud.preLfObj->activeInHierarchy());
  EXPECT_FALSE(hud.levelFailObj->activeInHierarchy());
  // The fail page follows the pre-fail message by three seconds, as it does after a fail zone.
  w.run(3.1f);
  EXPECT_TRUE(hud.levelFailObj->activeInHierarchy());
}

TEST_F(RockCheck, OutsideAnOffRoadLevelTheRocksDoNothing) {
  // Only the flag of the live level changes; the rocks stay under the wheels, so the flag alone
  // must stop the check.
  w.game().myLevelDetails->isOffroadLevel = false;
  // Counted before placing the truck, since the settling in SetUp() may already have logged such
  // lines.
  const int lines = linesWith(w.engine.log(), "wheel collider hit to ::");
  place();
  // Longer than the five seconds that fail an off-road level.
  w.run(6);
  EXPECT_FALSE(car->isStartTimer);
  EXPECT_EQ(car->timer, 0);
  EXPECT_FALSE(w.hud().preLfObj->activeInHierarchy());
  EXPECT_EQ(linesWith(w.engine.log(), "wheel collider hit to ::"), lines);
}

// Only the player's truck can fail the level over rocks: an awake traffic car standing over
// them for longer than the fail time leaves the attempt running.
TEST(InGameScene, ATrafficCarOverTheRocksFailsNothing) {
  InGameWorld w;
  startSettled(w, 4, 2);
  // The truck holds still where it starts (on a slope, it would roll back).
  w.truck()->getComponent<engine::RigidBody>()->setKinematic(true);
  ASSERT_NE(SpawnTraffic::instance.get(), nullptr);
  vehicle::CarController* traffic = nullptr;
  // Takes the last car in the list that is awake, since a sleeping one would prove nothing about
  // the rock check.
  for (const auto& ref : SpawnTraffic::instance->ai_vehiclesList)
    if (GameObject* aiCar = ref ? ref->child(0) : nullptr; aiCar && aiCar->activeInHierarchy())
      traffic = aiCar->getComponent<vehicle::CarController>();
  ASSERT_NE(traffic, nullptr);
  Vec3 at;
  engine::Quat facing;
  // Asks for rocks at least 30 m from the truck, so the two vehicles cannot meet and disturb the
  // result.
  ASSERT_TRUE(rockPose(*traffic, at, facing, 2, w.truck()->transform().position()));
  // The car's own driving is stopped and its body made kinematic before the move, or it would
  // leave the rocks during the wait.
  traffic->getComponent<AiCarStartingWaypoint>()->moveAiNow = false;
  traffic->body()->setKinematic(true);
  traffic->transform().setPositionAndRotation(at, facing);
  w.frames(2);
  engine::PhysicsSystem& physics = *engine::physicsOf(w.engine);
  // Confirms that there is a rock under both left wheels. Without this the test would also pass
  // with the car standing beside the rocks.
  for (std::size_t wheel : {0u, 2u}) {
    auto hit = physics.raycast(traffic->wheels[wheel]->colliderCenterWorld(), {0, -1, 0}, 25,
                               engine::kDefaultRaycastMask, traffic->body());
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->object->compareTag("SideRocks")) << "wheel " << wheel;
  }
  w.run(5.5f);
  // The HUD's reason is printed on failure, to tell a fall of the load or another cause from the
  // rocks.
  EXPECT_FALSE(w.hud().preLfObj->activeInHierarchy()) << w.hud().failReason;
  EXPECT_FALSE(carOf(*w.truck()).isStartTimer);
}

// --- Cargo --------------------------------------------------------------------------------------

TEST(InGameScene, CargoKnockedOffCountsOncePerItemAndTheSecondFailsFourSecondsLater) {
  InGameWorld w;
  startSettled(w, 2, 1);
  auto& goods = *EnableGoodsInTruck::instance;
  ASSERT_GE(goods.myGoodsList.size(), 2u);
  IngameUIHandler& hud = w.hud();
  GameObject& truck = *w.truck();
  int knocked = 0;
  // Each call uses the next place along the truck: the first item lands 3 to the right, the second
  // 3 to the right and 3 forward, so they do not hit each other.
  auto knockOff = [&](GameObject& item) {
    // Lifted out of the bed and dropped beside the truck, each on a spot of its own.
    item.transform().setPosition(truck.transform().position() + truck.transform().right() * 3 +
                                 truck.transform().forward() * (3.0f * knocked++) + Vec3{0, 2, 0});
  };
  GameObject& first = *goods.myGoodsList[0];
  knockOff(first);
  w.run(3);
  EXPECT_EQ(goods.noOfGoodsFallenDown, 1);
  EXPECT_TRUE(first.getComponent<Goods>()->isFellDown);
  EXPECT_EQ(first.parent(), nullptr) << "a fallen item stays where it fell";
  // Bouncing and rolling on the ground again counts nothing.
  first.getComponent<engine::RigidBody>()->setVelocity({0, 4, 0});
  w.run(2);
  EXPECT_EQ(goods.noOfGoodsFallenDown, 1);
  EXPECT_FALSE(hud.levelFailObj->activeInHierarchy());

  knockOff(*goods.myGoodsList[1]);
  float fellAt = -1;
  // Steps single frames to catch the moment at which the second fall is counted. The four seconds
  // run from there and not from the release, which comes earlier by the time of the drop.
  for (int i = 0; i < 180 && fellAt < 0; ++i) {
    w.frames(1);
    if (goods.noOfGoodsFallenDown == 2) fellAt = static_cast<float>(w.engine.time().time());
  }
  ASSERT_GT(fellAt, 0);
  w.run(3.9f);
  EXPECT_FALSE(hud.levelFailObj->activeInHierarchy());
  w.run(0.2f);
  EXPECT_TRUE(hud.levelFailObj->activeInHierarchy());
  // Failing through lost cargo switches the truck off.
  EXPECT_FALSE(truck.activeInHierarchy());
}

TEST(InGameScene, CargoRidesCalmDrivingAndFallsOffWhenTheTruckIsThrownAbout) {
  struct Case {
    const char* name;
    int theme, level;
    std::vector<std::pair<vehicle::Controls, float>> drive;
    bool loses;
  };
  // The first three values are gas, brake and steering; the swerving case below changes the sign
  // of the third.
  const vehicle::Controls gas{1, 0, 0, 0}, brake{0, 1, 0, 0};
  const std::vector<Case> cases = {
      {"a calm drive and a firm stop",
       2,
       1,
       {{{0.6f, 0, 0, 0}, 8}, {{0.2f, 0, 0.15f, 0}, 3}, {{0, 0.5f, 0, 0}, 4}},
       false},
      {"a full stop from full speed", 4, 1, {{gas, 10}, {brake, 4}}, false},
      {"swerving at full lock over the rocks",
       4,
       1,
       {{gas, 12},
        {{1, 0, 1, 0}, 1.3f},
        {{1, 0, -1, 0}, 1.3f},
        {{1, 0, 1, 0}, 1.3f},
        {{1, 0, -1, 0}, 1.3f},
        {brake, 3}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so items lost in one do not count in the next.
    InGameWorld w;
    startSettled(w, c.theme, c.level);
    GameCarController& car = carOf(*w.truck());
    // Makes the car take the controls written to input below.
    car.inputSource = vehicle::InputSource::External;
    for (const auto& [controls, seconds] : c.drive) {
      car.input = controls;
      w.run(seconds);
    }
    const int lost = EnableGoodsInTruck::instance->noOfGoodsFallenDown;
    // A thrown load must lose at least one item, with no exact number fixed, while calm driving
    // and hard braking must lose none.
    if (c.loses)
      EXPECT_GE(lost, 1);
    else
      EXPECT_EQ(lost, 0);
  }
}

// A load at rest on a calm bed leaves the physics and rides as part of the truck, its mass added
// to the truck's; a hard stop hands every item back with the bed's motion, and none is lost.
TEST(InGameScene, ALoadAtRestRidesWithTheTruckUntilAHardStopHandsItBack) {
  InGameWorld w;
  startSettled(w, 2, 1);
  auto& goods = *EnableGoodsInTruck::instance;
  ASSERT_FALSE(goods.myGoodsList.empty());
  GameObject& truck = *w.truck();
  auto& body = *truck.getComponent<engine::RigidBody>();
  GameCarController& car = carOf(truck);
  car.inputSource = vehicle::InputSource::External;
  float load = 0;
  // Summed from the items before the drive, as the amount by which the truck's mass has to drop
  // later.
  for (const auto& item : goods.myGoodsList)
    load += item->getComponent<engine::RigidBody>()->mass;

  car.input = {0.4f, 0, 0, 0};
  w.run(6);
  // Nothing below makes sense unless the load has left the physics by now, so this stops the test.
  ASSERT_TRUE(goods.loadRides());
  // Read while the load still rides, so it includes the items' mass. With a truck of 5000 and a
  // load of 300 it is 5300, and falls back to 5000 on release.
  const float loaded = body.mass;
  EXPECT_GT(engine::length(body.velocity()), 3.0f);
  for (const auto& item : goods.myGoodsList) {
    EXPECT_FALSE(item->getComponent<engine::RigidBody>()->isActiveAndEnabled()) << item->name();
    // The chain is item, cargo set, truck: moving the truck's transform carries the items along.
    EXPECT_EQ(item->parent()->parent(), &truck) << "it rides on the truck's transform";
  }

  car.input = {0, 1, 0, 0};
  // Stops on the first frame with the load awake, so the velocities below are those of the
  // handover, before any item has had time to slide.
  for (int i = 0; i < 30 && goods.loadRides(); ++i)
    w.frames(1);
  ASSERT_FALSE(goods.loadRides()) << "a hard stop wakes the load";
  EXPECT_FLOAT_EQ(loaded - body.mass, load);
  for (const auto& item : goods.myGoodsList) {
    auto* rb = item->getComponent<engine::RigidBody>();
    EXPECT_TRUE(rb->isActiveAndEnabled()) << item->name();
    // An item released at rest while the bed moves would be left behind; it must start with nearly
    // the truck's own velocity.
    EXPECT_LT(engine::length(rb->velocity() - body.velocity()), 0.5f) << item->name();
  }
  // The brake stays on, so the items have to survive the rest of the stop as loose bodies.
  w.run(4);
  EXPECT_EQ(goods.noOfGoodsFallenDown, 0);
}

// --- Traffic ------------------------------------------------------------------------------------

TEST(InGameScene, TrafficIsPlacedFacingItsNextWaypointThenSleepsAndWakesByTheSphere) {
  InGameWorld w;
  w.start(2, 5);
  auto& spawn = *SpawnTraffic::instance;
  const double t0 = w.engine.time().time();
  std::vector<double> placed;
  // Notes the time of each vehicle on the frame it joins the list, allowing for several on one
  // frame.
  for (int i = 0; i < 60; ++i) {
    const std::size_t before = spawn.ai_vehiclesList.size();
    w.frames(1);
    for (std::size_t k = before; k < spawn.ai_vehiclesList.size(); ++k)
      placed.push_back(w.engine.time().time() - t0);
  }
  const int perRoute = std::max(spawn.totalOneWayVehicles, spawn.totalTwoWayVehicles);
  ASSERT_EQ(placed.size(),
            static_cast<std::size_t>(spawn.totalOneWayVehicles + spawn.totalTwoWayVehicles));
  // Vehicle i of each route within a frame of 0.01 + 0.1 i s, the two routes side by side.
  for (int i = 0; i < perRoute; ++i) {
    const double due = 0.01 + 0.1 * i;
    // Vehicle 3 is due at 0.31 s and accepted from 0.29 to 0.35. The windows do not overlap, so a
    // count of 2 means one vehicle from each route; this needs both routes to have the same number
    // of vehicles.
    const auto inTime = std::count_if(placed.begin(), placed.end(),
                                      [&](double t) { return t >= due - 0.02 && t <= due + 0.04; });
    EXPECT_EQ(inTime, 2) << "vehicle " << i;
  }
  // Each stands on its waypoint, 2 up, facing the next one, and heads for that one.
  for (std::size_t i = 0; i < spawn.ai_vehiclesList.size(); ++i) {
    GameObject& parent = *spawn.ai_vehiclesList[i];
    // The routes are placed in turn, so the list alternates between them: index 6 is vehicle 3 of
    // the one-way route and index 7 vehicle 3 of the two-way one.
    const bool oneWay = i % 2 == 0;
    auto& route = *(oneWay ? spawn.oneWay_WaypointContainer : spawn.twoWay_WaypointContainer);
    const int k = (oneWay ? spawn.oneWaySpawnPoints : spawn.twoWaySpawnPonts)[i / 2];
    auto& gate = *parent.child(0)->getComponent<AiCarStartingWaypoint>();
    EXPECT_EQ(gate.firstwayPoint, k + 1);
    Vec3 d = route.position(static_cast<std::size_t>(k) + 1) -
             route.position(static_cast<std::size_t>(k));
    // A dot product of 0.99 allows about 8 degrees between the heading and the direction to the
    // next waypoint.
    EXPECT_GT(engine::dot(parent.transform().forward(), engine::normalize(d)), 0.99f);
  }

  // 8 s after the start: everything placed is asleep at once ...
  auto allAsleep = [&] {
    return std::none_of(spawn.ai_vehiclesList.begin(), spawn.ai_vehiclesList.end(),
                        [](auto& v) { return v->child(0)->activeSelf(); });
  };
  // Ends when the cars sleep or at 8.1 s, whichever comes first. The check after it rejects a
  // sleep that came too early, and the loop that follows one that never came.
  while (!allAsleep() && w.engine.time().time() < t0 + 8.1)
    w.frames(1);
  EXPECT_GT(w.engine.time().time(), t0 + 8 - 0.02);
  for (auto& v : spawn.ai_vehiclesList) {
    GameObject* car = v->child(0);
    EXPECT_FALSE(car->activeSelf());
    EXPECT_FALSE(car->getComponent<AiCarStartingWaypoint>()->moveAiNow);
  }
  // ... and the growing sphere wakes those whose parent collider it reaches.
  w.run(4.5f);
  // The sphere grows by its scale, so its present reach is the base radius times that scale.
  const float reach =
      scenes::kProximitySphereRadius * SphereRadius::instance->transform().localScale().x;
  const Vec3 truck = w.truck()->transform().position();
  int awake = 0;
  for (auto& v : spawn.ai_vehiclesList) {
    GameObject* car = v->child(0);
    ASSERT_NE(car, nullptr);
    // Cars within 5 of the sphere's edge are not judged, since they may be crossing it on this
    // very frame.
    if (engine::distance(v->transform().position(), truck) < reach - 5) {
      EXPECT_TRUE(car->activeSelf());
      EXPECT_TRUE(car->getComponent<AiCarStartingWaypoint>()->moveAiNow);
    }
    awake += car->activeSelf();
  }
  // Some must be awake and some asleep, or the sphere would be either doing nothing or reaching
  // the whole route.
  EXPECT_GT(awake, 0);
  EXPECT_LT(awake, static_cast<int>(spawn.ai_vehiclesList.size()));

  // A car next to the truck is inside the sphere; when the truck leaves, it drops out of it and
  // sleeps where it stopped, its parent collider beside it, off for 0.2 s.
  GameObject* parent = nullptr;
  for (auto& v : spawn.ai_vehiclesList)
    if (v->child(0)->activeSelf()) parent = v.get();
  ASSERT_NE(parent, nullptr);
  GameCarController& truckCar = carOf(*w.truck());
  const Vec3 beside = parent->child(0)->transform().position() + Vec3{15, 2, 0};
  // Puts the truck 15 to the side of an awake car, near enough to keep it inside the sphere.
  truckCar.resetTo(beside, engine::Quat::identity());
  w.frames(3);
  ASSERT_TRUE(parent->child(0)->activeSelf());
  const LevelData& data = *shipped().content.level(2, 5);
  // The finish is used as a place far from the car, so the sphere leaves it behind at once.
  truckCar.resetTo(data.finish.center, data.finish.rotation());
  w.frames(3);
  GameObject* car = parent->child(0);
  ASSERT_NE(car, nullptr);
  EXPECT_FALSE(car->activeSelf());
  EXPECT_FALSE(car->getComponent<AiCarStartingWaypoint>()->moveAiNow);
  const Vec3 trigger = car->findChild("Trigger")->transform().position();
  // The car drove away from its parent while awake, so on falling asleep the parent is brought to
  // the car's trigger, 1 up and 2 along z. Otherwise the sphere would later look for the car where
  // it was first placed.
  EXPECT_LT(engine::distance(parent->transform().position(), trigger + Vec3{0, 1, 2}), 0.05f);
  // The box is still off three frames after the move and on again 0.25 s later.
  EXPECT_FALSE(parent->getComponent<engine::BoxCollider>()->enabled());
  w.run(0.25f);
  EXPECT_TRUE(parent->getComponent<engine::BoxCollider>()->enabled());
}

// --- Pause ------------------------------------------------------------------------------------

TEST(InGameScene, PauseFreezesThePhysicsAndClosingItLetsItRun) {
  InGameWorld w;
  startSettled(w, 2, 5);
  GameObject& truck = *w.truck();
  GameCarController& car = carOf(truck);
  car.inputSource = vehicle::InputSource::External;
  car.input = {1, 0, 0, 0};
  w.run(3);
  w.click("IngameCanvas/PlayAreaUI/PauseBtn");
  w.run(0.6f);
  ASSERT_EQ(w.engine.time().timeScale(), 0);
  // The truck's position comes first, so frozen[0] can serve as its starting point after the
  // pause. The cargo and the traffic follow.
  auto snapshot = [&] {
    std::vector<Vec3> at{truck.transform().position()};
    for (auto& item : EnableGoodsInTruck::instance->myGoodsList)
      at.push_back(item->transform().position());
    for (auto& v : SpawnTraffic::instance->ai_vehiclesList)
      at.push_back(v->child(0)->transform().position());
    return at;
  };
  const std::vector<Vec3> frozen = snapshot();
  const double fixedTime = w.engine.time().fixedTime();
  const float left = w.hud().totalTime;
  w.run(2);
  // Compared exactly, with no tolerance: while paused not one physics step may run.
  EXPECT_EQ(snapshot(), frozen);
  EXPECT_EQ(w.engine.time().fixedTime(), fixedTime);
  EXPECT_EQ(w.hud().totalTime, left);

  w.click("IngameCanvas/PausePage/Panel/Pause_CloseBtn");
  w.run(1);
  EXPECT_EQ(w.engine.time().timeScale(), 1);
  // One second of play must give more than 0.9 s of physics time, which leaves a little for the
  // page to close.
  EXPECT_GT(w.engine.time().fixedTime(), fixedTime + 0.9);
  // The full gas set before the pause still holds, so the truck drives off by itself.
  EXPECT_GT(engine::distance(truck.transform().position(), frozen[0]), 1.0f);
}

// --- Data that breaks a limit -----------------------------------------------------------------

// The shipped content with one change, generated anew.
template <class Edit>
std::shared_ptr<const scenes::InGameAssets> edited(Edit edit) {
  // Works on a copy, so the shared shipped content stays as it was for the other tests.
  content::GameContent c = shipped().content;
  edit(c);
  return scenes::makeInGameAssets(std::move(c));
}

TEST(InGameLimits, ASpawnIndexOnTheLastWaypointStopsThatRouteOnly) {
  InGameWorld w(edited([](content::GameContent& c) {
    // Theme 2 level 5 again, counted from 0. Two vehicles both start from waypoint 10, and the
    // second is then moved to the route's end.
    content::LevelData& l = c.levels[1][4];
    l.oneWay.spawnPoints = {10, 10};
    l.oneWay.vehicleCount = 2;
  }));
  // The index is changed between the start and the first frames: vehicle 1 of a route is placed at
  // about 0.11 s, so the new value is there in time.
  w.start(2, 5);
  auto& spawn = *SpawnTraffic::instance;
  // The last waypoint of the route as the scene holds it.
  spawn.oneWaySpawnPoints[1] = static_cast<int>(spawn.oneWay_WaypointContainer->count()) - 1;
  w.run(1);
  EXPECT_EQ(linesWith(w.engine.log(), "needs a waypoint after it"), 1);
  // One vehicle from the one-way route, placed before the bad index, plus the whole of the other
  // route.
  EXPECT_EQ(spawn.ai_vehiclesList.size(), 1u + static_cast<std::size_t>(spawn.totalTwoWayVehicles));
  w.run(8);  // the 8 s sleep goes on as usual
  EXPECT_EQ(linesWith(w.engine.log(), "needs a waypoint after it"), 1);
}

TEST(InGameLimits, FewerThanSixCargoSetsLeaveALateThemeWithoutCargo) {
  // Five sets leave indices 0 to 4, and theme 1 draws from 5 upwards.
  InGameWorld w(edited([](content::GameContent& c) { c.cargoSets.resize(5); }));
  startSettled(w, 1, 1);
  EXPECT_TRUE(EnableGoodsInTruck::instance->myGoodsList.empty());
  EXPECT_EQ(linesWith(w.engine.log(), "the truck drives without cargo"), 1);
  // An empty bed must not count as lost cargo.
  EXPECT_FALSE(w.hud().levelFailObj->activeInHierarchy());
}

TEST(InGameLimits, ALevelOrTruckIndexOutsideItsArrayLoadsNothingAndSaysSo) {
  struct Case {
    const char* name;
    int level;
    int truck;
    const char* line;
  };
  for (const Case& c : {Case{"level", 7, 0, "has no level num::7"},
                        Case{"truck", 1, 9, "truck index::9 has no template"}}) {
    SCOPED_TRACE(c.name);
    // Declared before the world, so the callback that writes to it never outlives it.
    std::optional<scenes::AutopilotResult> result;
    scenes::InGameOptions options;
    options.autopilot = true;
    options.onResult = [&](const scenes::AutopilotResult& r) { result = r; };
    InGameWorld w(test::shippedInGameAssets(), options);
    // The truck has to be chosen before the start, which is when the scene reads the index.
    StaticVariables::LatestUpgradeUnlocked(c.truck);
    w.start(1, c.level);
    w.run(3);
    EXPECT_EQ(w.truck(), nullptr);
    // Three seconds have run, so exactly one line also shows that the failed load is not tried
    // again on each frame.
    EXPECT_EQ(linesWith(w.engine.log(), c.line), 1);
    // The autopilot cannot play it: an error, not a result.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->error.empty());
  }
}

}  // namespace

namespace {

// --- The build list -----------------------------------------------------------------------------

// The game's build list on the shipped content, quiet and silent.
void addShippedScenes(engine::Engine& e) {
  e.log().setEcho(false);
  app::addStandardSystems(e, app::AudioOutput::Silent);
  scenes::GameScenesOptions options;
  options.assetsDir = std::string(CH_SOURCE_DIR) + "/assets";
  scenes::addGameScenes(e, options);
}

TEST(InGameBuildList, ARetryRebuildsTheSceneOnTheMeshesOfTheFirstBuild) {
  test::TempDir dir;
  engine::Engine e;
  addShippedScenes(e);
  // The game opens with the scene at index 0, so Splash must stay first in the list.
  EXPECT_EQ(e.scenes().nameAt(0), "Splash");
  for (const char* name : {"InGame", "MainMenu", "Loading"})
    EXPECT_GE(e.scenes().indexOf(name), 0) << name;

  StaticVariables::selectLevel(1, 1);
  e.scenes().loadFirst(e.scenes().indexOf("InGame"));
  e.runFrame(1.0f / 60);
  // Finds the road even if its level is switched off, and gives null when the scene has none, so
  // each use compares a real mesh or fails.
  auto roadMesh = [&] {
    GameObject* road = e.findIncludingInactive("Theme1_Level1/Road");
    return road ? road->getComponent<engine::MeshRenderer>()->mesh : nullptr;
  };
  const engine::MeshPtr first = roadMesh();
  ASSERT_NE(first, nullptr);
  // A Ref turns false once its object is destroyed, which makes it a witness that the first scene
  // was torn down.
  const engine::Ref<GameController> before = GameController::instance;
  e.scenes().load("InGame");
  e.runFrame(1.0f / 60);
  e.runFrame(1.0f / 60);
  EXPECT_FALSE(before) << "the first build is gone";
  // The very same mesh, not an equal one: a retry must not generate the road again.
  EXPECT_EQ(roadMesh(), first);
  ASSERT_TRUE(GameController::instance);
  EXPECT_TRUE(GameController::instance->playerVehicle);
}

// A level whose data did not load shows a message and the way back to the menu; the levels and
// themes that loaded stay playable, and the log names the file.
TEST(InGameBuildList, ALevelThatDidNotLoadSaysSoAndTheOthersStillPlay) {
  test::TempDir dir;
  // The shipped content with level 3 of theme 2 broken.
  const std::filesystem::path assets = dir / "assets";
  // The broken file is made in a temporary copy, so the shipped assets are never touched.
  std::filesystem::copy(engine::assetsDir(), assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path broken = assets / "levels" / "theme2.lvl";
  std::string text;
  {
    // The inner block closes the reading stream before the same file is opened for writing.
    std::ifstream in(broken);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t at = text.find("level 3 ");
  ASSERT_NE(at, std::string::npos);
  // Goes in right after the line that opens level 3, so the bad value belongs to that level and
  // the others in the file stay whole.
  text.insert(text.find('\n', at) + 1, "  roadWidth 400\n");
  std::ofstream(broken) << text;

  struct Case {
    const char* assetsDir;
    int theme, level;
    bool plays;
    const char* logged;  // in the error line about the level
  };
  // Kept as named strings because the cases below hold only pointers into them.
  const std::string good = assets.string(), none = (dir / "nothing-here").string();
  const Case cases[] = {
      {good.c_str(), 2, 3, false, "theme2.lvl:"},
      {good.c_str(), 2, 2, true, nullptr},
      {good.c_str(), 1, 1, true, nullptr},
      {none.c_str(), 1, 1, false, "the content was rejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.assetsDir) + " level " + std::to_string(c.theme) + "-" +
                 std::to_string(c.level));
    engine::Engine e;
    e.log().setEcho(false);
    std::optional<scenes::AutopilotResult> result;
    scenes::GameScenesOptions options;
    options.assetsDir = c.assetsDir;
    options.inGame.autopilot = true;
    options.inGame.onResult = [&](const scenes::AutopilotResult& r) { result = r; };
    scenes::addGameScenes(e, options);
    StaticVariables::selectLevel(c.theme, c.level);
    e.scenes().loadFirst(e.scenes().indexOf("InGame"));
    e.runFrame(1.0f / 60);
    EXPECT_EQ(GameController::instance.get() != nullptr, c.plays);
    GameObject* page = e.find("IngameCanvas/LevelNotLoaded");
    EXPECT_EQ(page != nullptr, !c.plays);
    if (c.plays) {
      EXPECT_TRUE(GameController::instance->playerVehicle);
      // After a single frame the autopilot is still under way, so a playable level must have
      // reported nothing yet.
      EXPECT_FALSE(result.has_value());
      continue;
    }
    EXPECT_EQ(linesWith(e.log(), "did not load"), 1);
    // The broken file is named twice, by the content and by the level; with the whole folder
    // absent there is only the one line about rejected content.
    EXPECT_EQ(linesWith(e.log(), c.logged), c.assetsDir == good ? 2 : 1)
        << "the content line and the level line name the file";
    // An automated run must end with an error here, or it would wait for a level that never
    // starts.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->error.empty());
    // The way back to the menu.
    GameObject* home = e.find("IngameCanvas/LevelNotLoaded/Panel/HomeBtn");
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->getComponent<engine::Button>()->click());
    // 30 frames at 1/60 s give the button half a second to bring up the menu.
    for (int i = 0; i < 30; ++i)
      e.runFrame(1.0f / 60);
    EXPECT_EQ(e.scenes().activeName(), "MainMenu");
  }
}

}  // namespace
