// The truck's safety net in the real driving scene: it never leaves the world or sinks under it,
// scenery stops it, and a flipped, stuck or stray truck gets back onto the road (by itself or on
// R / RESET), upright, facing along the road, clear of traffic, with what is still on its bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/content/geometry/level_geometry.h"
#include "game/level/enable_goods_in_truck.h"
#include "game/level/fail_reason.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_road.h"
#include "game/level/truck_recovery.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/spawn_traffic.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"
#include "support/ingame_rig.h"

namespace {

using engine::Quat;
using engine::Vec3;

struct Drive {
  test::InGameRig rig;

  Drive(int theme, int level) {
    rig.start(theme, level);
    rig.acceptBriefing();
    rig.run(0.5f);  // the cargo is on the bed
  }
  engine::GameObject& truck() { return *rig.truck(); }
  vehicle::CarController& car() { return *truck().getComponent<vehicle::CarController>(); }
  TruckRecovery& recovery() { return *truck().getComponent<TruckRecovery>(); }
  const LevelRoad& road() { return *rig.level()->getComponent<LevelRoad>(); }
  // Where a place stands to the road (searched over all of it).
  LevelRoad::Where where(Vec3 p) {
    LevelRoad::Where w;
    road().locate(p, w);
    return w;
  }
  LevelRoad::Where truckWhere() { return where(truck().transform().position()); }
  IngameUIHandler& hud() { return *IngameUIHandler::instance; }
  // Pedals and wheel held from now on, as the autopilot writes them.
  void hold(float throttle, float steering = 0) {
    car().inputSource = vehicle::InputSource::External;
    car().input = {};
    car().input.throttle = throttle;
    car().input.steering = steering;
  }
  // Puts the truck `lateral` metres right of the road's line, `along` metres from its start,
  // turned `yawDeg` from the road's direction and `rollDeg` about its own length.
  void place(float along, float lateral, float yawDeg = 0, float rollDeg = 0) {
    Vec3 direction;
    const Vec3 point = road().pointAt(along, &direction);
    const Vec3 right{direction.z, 0, -direction.x};
    const Quat facing = Quat::lookRotation(direction) * Quat::euler(0, yawDeg, rollDeg);
    car().resetTo(point + right * lateral + Vec3{0, rollDeg != 0 ? 2.0f : 0.5f, 0}, facing);
  }
  // Whether there is ground (or road, or scenery) under the truck: a truck that sank through the
  // ground or drove off its edge has none.
  bool aboveGround() {
    auto* physics = engine::physicsOf(rig.engine);
    const Vec3 p = truck().transform().position();
    return physics
        ->raycast(p + Vec3{0, 1, 0}, {0, -1, 0}, 60, engine::kDefaultRaycastMask,
                  truck().getComponent<engine::RigidBody>())
        .has_value();
  }
};

// The truck stands on the road: on the centre line's lane, upright, facing along the road and
// clear of every traffic car.
void expectOnTheRoad(Drive& d, const std::string& why) {
  const Vec3 p = d.truck().transform().position();
  const LevelRoad::Where n = d.where(p);
  EXPECT_LT(std::fabs(std::fabs(n.offset) - std::fabs(d.road().lane)), 1.0f) << why;
  EXPECT_GT(engine::dot(d.truck().transform().up(), Vec3::up()), 0.95f) << why << ": upright";
  EXPECT_GT(engine::dot(d.truck().transform().forward(), n.direction), 0.95f) << why << ": facing";
  if (const SpawnTraffic* spawn = SpawnTraffic::instance.get())
    for (const auto& v : spawn->ai_vehiclesList)
      if (const engine::GameObject* car = v.get() ? v->child(0) : nullptr) {
        EXPECT_GT(engine::distance(car->transform().position(), p), 5.0f) << why << ": in traffic";
      }
}

// Away from the road in every theme: the play area's warning, then the fail, and never a fall
// through or off the world; with the area's rule out of the way the world's edge holds it.
TEST(TruckRecoveryTest, ATruckDrivenAwayFromTheRoadNeverLeavesTheWorld) {
  int failedOut = 0;
  for (int theme = 1; theme <= 4; ++theme) {
    for (bool areaRule : {true, false}) {
      SCOPED_TRACE("theme " + std::to_string(theme) + (areaRule ? "" : ", no play area rule"));
      Drive d(theme, 1);
      if (!areaRule) d.recovery().warnReach = d.recovery().failReach = 1e6f;
      d.place(60, d.road().lane, 90);  // square off the road, to the right
      d.hold(1);
      bool warned = false, neverBelow = true;
      float lastAway = 0, farthest = 0;
      for (int f = 0; f < 60 * (areaRule ? 30 : 90); ++f) {
        d.rig.frames(1);
        warned = warned || d.rig.engine.find("OutOfBoundsWarning") != nullptr;
        neverBelow = neverBelow && d.aboveGround();
        // Stuck against scenery, the truck is put back on the road: off it goes again.
        const LevelRoad::Where n = d.truckWhere();
        if (lastAway > 10 && std::fabs(n.offset) < 6) d.place(n.distance, d.road().lane, 90);
        lastAway = std::fabs(n.offset);
        farthest = std::max(farthest, lastAway);
      }
      EXPECT_TRUE(neverBelow);
      if (areaRule) {
        // Hills and scenery may hold it back; out past the warning, the fail came.
        EXPECT_LT(farthest, d.recovery().failReach + 5) << "it stops at the area's edge";
        if (d.hud().failReason == fail_reason::kOutOfBounds) {
          EXPECT_GT(farthest, d.recovery().warnReach);
          EXPECT_TRUE(warned) << "a warning comes first";
          EXPECT_TRUE(d.rig.engine.find("IngameCanvas/PreLevelFail"));
          ++failedOut;
        }
      } else {
        EXPECT_NE(d.hud().failReason, fail_reason::kOutOfBounds);  // cargo may fall on the way
        EXPECT_GT(d.truck().transform().position().y, -1.0f) << "on the ground at the edge";
      }
    }
  }
  EXPECT_GE(failedOut, 1) << "open country lets the truck reach the area's edge";
}

// A building's wall, a trunk: the truck stops at them, and stuck there it is back on the road
// 3 s later.
TEST(TruckRecoveryTest, SceneryStopsTheTruckAndAStuckTruckComesBackToTheRoad) {
  const auto assets = test::shippedInGameAssets();
  struct Case {
    int theme, level;
    content::SceneryKind kind;
  };
  for (const Case& c :
       {Case{2, 3, content::SceneryKind::Building}, Case{1, 2, content::SceneryKind::Cactus},
        Case{3, 2, content::SceneryKind::PineTree}}) {
    SCOPED_TRACE(std::to_string(c.theme) + ":" + std::to_string(c.level));
    const content::LevelData* data = nullptr;
    for (const content::LevelData& l : assets->content.levels[c.theme - 1])
      if (l.number == c.level) data = &l;
    ASSERT_TRUE(data);
    const content::LevelGeometry g =
        content::buildLevelGeometry(*data, *assets->content.theme(c.theme));
    Drive d(c.theme, c.level);
    // The one of its kind nearest the road, well inside the play area.
    const content::PropSpawn* prop = nullptr;
    float best = 1e9f;
    for (const content::PropSpawn& p : g.scenery) {
      const float away = std::fabs(d.where(p.position).offset);
      if (p.kind == c.kind && away < best) {
        best = away;
        prop = &p;
      }
    }
    ASSERT_TRUE(prop);
    // Beyond the prop as seen from the road, facing it and the road behind it.
    const Vec3 centre = prop->position;
    const Vec3 onRoad = d.road().pointAt(d.where(centre).distance);
    const Vec3 away = engine::normalize(Vec3{centre.x - onRoad.x, 0, centre.z - onRoad.z});
    const float reach = c.kind == content::SceneryKind::Building ? 8 + 12 : 12;
    d.car().resetTo(centre + away * reach + Vec3{0, 0.8f, 0}, Quat::lookRotation(-away));
    d.hold(0.6f);
    float nearest = 1e9f;
    bool reset = false;
    for (int f = 0; f < 60 * 12 && !reset; ++f) {
      d.rig.frames(1);
      reset = d.rig.engine.log().contains("truck reset to the road");
      const Vec3 p = d.truck().transform().position();
      if (!reset) nearest = std::min(nearest, std::hypot(p.x - centre.x, p.z - centre.z));
    }
    const content::PropSolid solid = content::propSolid(prop->kind, prop->variant);
    const float wall = solid.shape == content::SolidShape::Box
                           ? 0.5f * std::min(solid.size.x, solid.size.z) * prop->scale
                           : solid.size.x * prop->scale;
    EXPECT_GT(nearest, wall) << "the truck's origin got inside the prop";
    EXPECT_TRUE(reset) << "stuck at the prop, then back on the road";
    d.hold(0);
    d.rig.frames(2);
    expectOnTheRoad(d, "after being stuck");
  }
}

// Flipped: back on its wheels on the road after 3 s. Off the road: a reset after 2 s, asked for
// with R (nothing before, and never on its own), with the RESET button shown meanwhile.
TEST(TruckRecoveryTest, FlippedOrOffTheRoadTheTruckIsPutBackOnTheRoad) {
  {
    Drive d(2, 3);
    d.place(200, d.road().lane, 0, 180);
    d.rig.run(2.2f);
    EXPECT_TRUE(d.recovery().resetAvailable());
    EXPECT_TRUE(d.rig.engine.find("ResetBtn")) << "shown while a reset is available";
    d.rig.run(1.2f);
    expectOnTheRoad(d, "flipped");
  }
  {
    Drive d(1, 3);
    d.place(300, 25);
    d.rig.run(1.5f);
    EXPECT_FALSE(d.rig.engine.find("ResetBtn"));
    d.rig.engine.input().pressKey("R");
    d.rig.frames(1);
    d.rig.engine.input().releaseKey("R");
    EXPECT_GT(d.truckWhere().offset, 20) << "too early";
    d.rig.run(5);
    EXPECT_GT(d.truckWhere().offset, 20) << "no auto reset";
    ASSERT_TRUE(d.rig.engine.find("ResetBtn"));
    d.rig.engine.input().pressKey("R");
    d.rig.frames(1);
    d.rig.engine.input().releaseKey("R");
    d.rig.frames(2);
    expectOnTheRoad(d, "off the road, R");
    EXPECT_FALSE(d.rig.engine.find("ResetBtn"));
  }
  {
    // Straight on at full throttle past 1:3's first bend: off the road, then against a cactus,
    // rocking on it with the pedal down. That is trouble all along: once a reset is available it
    // stays so, and the stuck truck comes back by itself.
    Drive d(1, 3);
    d.hold(1);
    int availableFrames = 0, lostFrames = 0;
    bool reset = false;
    for (int f = 0; f < 60 * 25 && !reset; ++f) {
      d.rig.frames(1);
      reset = d.rig.engine.log().contains("truck reset to the road");
      if (reset) break;
      if (d.recovery().resetAvailable())
        ++availableFrames;
      else if (availableFrames > 0)
        ++lostFrames;
    }
    EXPECT_TRUE(reset) << "stuck against the cactus";
    EXPECT_GT(availableFrames, 60) << "R could have reset it";
    EXPECT_EQ(lostFrames, 0) << "off the road, then stuck: the reset stays available";
  }
  {
    // Out past the play area's warning and staying there: the countdown, then the fail.
    Drive d(1, 3);
    d.place(300, d.recovery().warnReach + 8);
    d.rig.run(1);
    EXPECT_TRUE(d.rig.engine.find("OutOfBoundsWarning"));
    EXPECT_TRUE(d.hud().failReason.empty());
    d.rig.run(d.recovery().outOfBoundsSeconds);
    EXPECT_EQ(d.hud().failReason, fail_reason::kOutOfBounds);
    EXPECT_FALSE(d.rig.engine.find("OutOfBoundsWarning"));
  }
}

// The reset lands in a lane clear of traffic, and cargo still on the bed comes along while cargo
// already lost stays where it fell.
TEST(TruckRecoveryTest, AResetAvoidsTrafficAndKeepsOnlyTheCargoOnTheBed) {
  Drive d(2, 3);
  Vec3 direction;
  const Vec3 spot = d.road().pointAt(400, &direction);
  // A traffic car parked right where the truck would land, in its lane.
  const SpawnTraffic* spawn = SpawnTraffic::instance.get();
  ASSERT_TRUE(spawn && !spawn->ai_vehiclesList.empty());
  engine::GameObject& parked = *spawn->ai_vehiclesList.front();
  parked.transform().setPosition(spot + Vec3{direction.z, 0, -direction.x} * d.road().lane +
                                 Vec3{0, 0.5f, 0});

  EnableGoodsInTruck& cargo = *EnableGoodsInTruck::instance;
  ASSERT_GE(cargo.myGoodsList.size(), 2u);
  engine::GameObject& lost = *cargo.myGoodsList[0];
  lost.transform().setPosition(d.truck().transform().position() +
                               d.truck().transform().right() * 4 + Vec3{0, 0.5f, 0});
  d.rig.run(1.0f);
  ASSERT_EQ(cargo.noOfGoodsFallenDown, 1) << "the item fell onto the road";
  const Vec3 lostAt = lost.transform().position();

  d.place(400, 22);
  d.rig.run(2.2f);
  d.recovery().ResetBtnClicked();
  d.rig.frames(30);
  expectOnTheRoad(d, "beside a parked car");
  EXPECT_GT(
      engine::distance(parked.child(0)->transform().position(), d.truck().transform().position()),
      d.recovery().laneClearance - 1);
  EXPECT_LT(engine::distance(lost.transform().position(), lostAt), 0.5f) << "lost stays lost";
  EXPECT_EQ(cargo.noOfGoodsFallenDown, 1);
  for (std::size_t i = 1; i < cargo.myGoodsList.size(); ++i)
    EXPECT_LT(engine::distance(cargo.myGoodsList[i]->transform().position(),
                               d.truck().transform().position()),
              5.0f)
        << "item " << i << " rides along";
}

// The revive's extra time starts on the road when the truck stood off it, and where it stood
// when it was on it.
TEST(TruckRecoveryTest, AReviveBringsATruckOffTheRoadBack) {
  for (float lateral : {30.0f, 1.8f}) {
    Drive d(4, 1);
    d.place(150, lateral);
    d.rig.run(1);
    const Vec3 before = d.truck().transform().position();
    d.truck().setActive(false);  // hidden on the revive offer
    d.hud().SkipLevelSuccessCallback();
    d.rig.frames(2);
    if (lateral > 10)
      expectOnTheRoad(d, "revived off the road");
    else
      EXPECT_LT(engine::distance(d.truck().transform().position(), before), 1.0f);
  }
}

}  // namespace
