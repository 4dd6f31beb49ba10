// The game's own trucks, loaded, on the real driving scene: they answer the keys as a driver
// expects and stay on their wheels where a careless driver takes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/game_car_controller.h"
#include "game/level/level_road.h"
#include "game/progress/static_variables.h"
#include "platform/physics/physics.h"
#include "support/ingame_world.h"
#include "support/physics_ground.h"

namespace {

using engine::Vec3;
using test::InGameWorld;

// Starts level `theme`:1 with truck `truck` bought last, accepts the briefing and lets the
// truck and its cargo settle.
vehicle::CarController& startWith(InGameWorld& w, int truck, int theme) {
  StaticVariables::resetSession();
  w.start(theme, 1);
  StaticVariables::VehiclesUnlocked("11111");
  StaticVariables::LatestUpgradeUnlocked(truck);
  w.start(theme, 1);
  w.acceptBriefing();
  w.run(1.5f);
  auto* car = w.truck()->getComponent<GameCarController>();
  EXPECT_NE(car, nullptr);
  return *car;
}

float tiltDeg(const engine::Transform& t) {
  return std::acos(std::clamp(t.up().y, -1.0f, 1.0f)) * engine::kRad2Deg;
}

int groundedWheels(const vehicle::CarController& car) {
  return static_cast<int>(std::count_if(car.wheels.begin(), car.wheels.end(),
                                        [](const auto& w) { return w->grounded(); }));
}

int cargoLost() {
  return EnableGoodsInTruck::instance->noOfGoodsFallenDown;
}

// Holds `key` down while running `seconds` of frames.
void hold(InGameWorld& w, const char* key, float seconds) {
  w.engine.input().pressKey(key);
  w.run(seconds);
  w.engine.input().releaseKey(key);
}

// Up held until the truck is that fast; it stays held (a key let go and pressed again within
// one frame would end up released).
void speedUpTo(InGameWorld& w, const vehicle::CarController& car, float kmh) {
  w.engine.input().pressKey("Up");
  for (int i = 0; i < 60 * 60 && car.speedKmh() < kmh; ++i)
    w.frames(1);
}

// A full-lock lane change at 80% of the top speed (a hold of one way, then as long the other,
// then hands off): the heading settles on its own within two swings, the lane is left behind,
// and the load rides it out.
TEST(TruckHandling, AFullLockLaneChangeSettlesWithoutCounterSteer) {
  for (int truck : {0, 4}) {
    SCOPED_TRACE("truck " + std::to_string(truck));
    InGameWorld w;
    vehicle::CarController& car = startWith(w, truck, 2);
    // The fastest truck settles past the road's first bend, where it would meet a wall: what is
    // measured is the truck alone, so the scenery is out of its way.
    if (engine::GameObject* solids = w.engine.find("SceneryColliders")) solids->setActive(false);
    speedUpTo(w, car, 0.8f * car.settings.topSpeedKmh);
    w.engine.input().releaseKey("Up");
    const Vec3 from = car.transform().position(), ahead = car.transform().forward();
    hold(w, "Right", 0.6f);
    hold(w, "Left", 0.6f);
    int swings = 0;
    float last = 0, peak = 0;
    for (int i = 0; i < 180; ++i) {
      w.frames(1);
      const float rate = car.body()->angularVelocity().y * engine::kRad2Deg;
      if (std::abs(rate) < 0.5f) continue;  // deg/s: straight on
      if (last * rate < 0) ++swings;
      last = rate;
      if (i >= 120) peak = std::max(peak, std::abs(rate));
    }
    EXPECT_LE(swings, 2);
    EXPECT_LT(peak, 2.0f) << "still swinging 2 s after the lane change";
    const Vec3 moved = car.transform().position() - from;
    const float aside = std::abs(moved.x * ahead.z - moved.z * ahead.x);
    EXPECT_GT(aside, 3.0f) << "a lane to the side";
    EXPECT_GT(car.transform().up().y, 0.99f);
    EXPECT_EQ(cargoLost(), 0);
  }
}

// Where a driver takes a loaded truck without meaning to: the truck leans, slides, may lose its
// load, but it does not roll and comes to rest on all its wheels.
TEST(TruckHandling, RoughDrivingNeverRollsALoadedTruck) {
  struct Case {
    const char* name;
    int truck, theme;
    float kmh;       // speed when it starts
    float driftTo;   // the road centre to the truck's, before steering back (m)
    bool keepsLoad;  // every item still on the bed
  };
  const Case cases[] = {
      {"full lock at top speed, free truck", 0, 1, 0, 0, false},
      {"full lock at top speed, fastest truck", 4, 1, 0, 0, false},
      // The first level's road is 12 m wide, its shoulders reach out to 7.8 m from the centre,
      // then the embankment goes down to the ground.
      {"two wheels on the shoulder at 60 km/h", 0, 1, 60, 6.3f, true},
      {"two wheels down the embankment at 60 km/h", 0, 1, 60, 7.6f, false},
      {"two wheels down the embankment at 60 km/h, fastest truck", 4, 1, 60, 7.6f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InGameWorld w;
    vehicle::CarController& car = startWith(w, c.truck, c.theme);
    auto& in = w.engine.input();
    float worst = 0;
    auto watch = [&](float seconds) {
      for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
        w.frames(1);
        worst = std::max(worst, tiltDeg(car.transform()));
      }
    };
    if (c.kmh == 0) {
      // A flat plain high above the level, as wide as a truck can turn on.
      engine::GameObject& plain = w.engine.createObject("Plain");
      plain.addComponent<engine::MeshCollider>().mesh = test_support::flatGroundMesh(1500, 60, 100);
      car.resetTo({0, 100.8f, -1200}, {});
      watch(1.5f);
      speedUpTo(w, car, car.settings.topSpeedKmh - 1.5f);
      in.pressKey("Right");
      watch(4);
      in.releaseKey("Right");
      in.releaseKey("Up");
    } else {
      speedUpTo(w, car, c.kmh);
      // Drifting off to the right with short taps, then back onto the road, heading a little
      // across it until in the lane again, then along it.
      const LevelRoad& road = *w.level()->getComponent<LevelRoad>();
      LevelRoad::Where at;
      auto across = [&] {
        road.locate(car.transform().position(), at, at.index);
        const Vec3 f = car.transform().forward();
        return at.direction.z * f.x - at.direction.x * f.z;  // + heading right of the road
      };
      road.locate(car.transform().position(), at);
      for (int i = 0; i < 60 && (across(), at.offset < c.driftTo); ++i) {
        if (across() < 0.08f) hold(w, "Right", 0.2f);
        watch(0.1f);
      }
      EXPECT_GE(at.offset, c.driftTo);
      watch(0.5f);
      in.releaseKey("Up");
      for (int i = 0; i < 60 && (across(), at.offset > road.lane + 1); ++i) {
        if (across() > -0.08f) hold(w, "Left", 0.2f);
        watch(0.1f);
      }
      for (int i = 0; i < 20 && across() < -0.01f; ++i) {
        hold(w, "Right", 0.2f);
        watch(0.1f);
      }
    }
    // Braked to a stop (before it backs up).
    in.pressKey("Down");
    for (int i = 0; i < 600 && car.speedKmh() > 1; ++i)
      watch(1.0f / 60);
    in.releaseKey("Down");
    watch(0.5f);
    EXPECT_LT(worst, 45.0f);
    // A second item lost fails the level, which takes the truck away; where it stood stays, which
    // may be across the embankment's slope. Only a truck still driven comes to rest upright.
    if (car.gameObject().activeInHierarchy()) {
      EXPECT_GT(car.transform().up().y, 0.95f);
      EXPECT_EQ(groundedWheels(car), static_cast<int>(car.wheels.size()));
    } else {
      EXPECT_GE(cargoLost(), 2);
    }
    if (c.keepsLoad) {
      EXPECT_EQ(cargoLost(), 0);
    }
  }
}

// Balanced on the wheels of one side, a loaded truck is back on all of them within a second.
TEST(TruckHandling, ATruckOnTwoWheelsIsBackOnAllWithinASecond) {
  for (float lean : {35.0f, 45.0f, 55.0f}) {
    SCOPED_TRACE(lean);
    InGameWorld w;
    vehicle::CarController& car = startWith(w, 0, 2);
    engine::Transform& t = car.transform();
    // Tipped onto its left wheels, which touch the road.
    const engine::Quat tipped = t.rotation() * engine::Quat::angleAxis(-lean, Vec3::forward());
    const Vec3 at = t.position();
    float lowest = 1e9f;
    for (const auto& wheel : car.wheels)
      lowest =
          std::min(lowest, (tipped * t.inverseTransformPoint(wheel->transform().position())).y -
                               wheel->radius);
    auto ground = engine::physicsOf(w.engine)->raycast(at + Vec3{0, 3, 0}, {0, -1, 0}, 10,
                                                       engine::kDefaultRaycastMask, car.body());
    ASSERT_TRUE(ground);
    const float road = ground->point.y;
    car.resetTo({at.x, road - lowest + 0.02f, at.z}, tipped);
    float onFour = -1;
    for (int i = 1; i <= 90 && onFour < 0; ++i) {
      w.frames(1);
      if (groundedWheels(car) == static_cast<int>(car.wheels.size()) && t.up().y > 0.98f)
        onFour = static_cast<float>(i) / 60;
    }
    EXPECT_GT(onFour, 0);
    EXPECT_LE(onFour, 1.0f);
    EXPECT_EQ(cargoLost(), 0);
  }
}

}  // namespace
