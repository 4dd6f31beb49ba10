#include "platform/vehicle/ai_car_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/vehicle/car_controller.h"
#include "support/vehicle_rig.h"

using namespace engine;
using namespace test_support;
using vehicle::AiCarController;
using vehicle::CarController;
using vehicle::WaypointContainer;

namespace {

// Extension points as the game uses them: a start index and a drive gate.
struct GatedAi : AiCarController {
  ENGINE_COMPONENT(GatedAi)
  int startAt = -1;
  bool gate = true;
  void onAiStart() override {
    if (startAt >= 0) currentWaypointIndex = startAt;
  }
  bool canDriveThisStep() override { return gate; }
  // Someone watches everything short of this z.
  float seenBelowZ = -1e9f;
  bool seenAt(Vec3 place) const override { return place.z < seenBelowZ; }
};

class AiCarControllerTest : public ::testing::Test {
 protected:
  AiCarControllerTest() {
    e.log().setEcho(false);
    e.addSystem<PhysicsSystem>(e);
    addRoad(e, 1000, 1000);
  }
  WaypointContainer& route(const std::vector<Vec3>& points, float speed = 100) {
    GameObject& o = e.createObject("Route");
    auto& c = o.addComponent<WaypointContainer>();
    for (std::size_t i = 0; i < points.size(); ++i) {
      GameObject& w = e.createObject("WP" + std::to_string(i), &o);
      w.transform().setPosition(points[i]);
      w.addComponent<vehicle::Waypoint>().targetSpeed = speed;
    }
    return c;
  }
  // A loop 160 m by 80 m with cut corners, driven clockwise seen from above (turning right).
  WaypointContainer& loop(float speed = 100) {
    return route({{0, 0, 20},
                  {0, 0, 140},
                  {20, 0, 160},
                  {60, 0, 160},
                  {80, 0, 140},
                  {80, 0, 20},
                  {60, 0, 0},
                  {20, 0, 0}},
                 speed);
  }
  GatedAi& aiTruck(WaypointContainer& r, Vec3 at = {0, 1.2f, 0}) {
    CarController& car = addTruck(e, at);
    auto& ai = car.gameObject().addComponent<GatedAi>();
    ai.waypointsContainer = Ref<WaypointContainer>(r);
    return ai;
  }
  static CarController& carOf(AiCarController& ai) { return *ai.getComponent<CarController>(); }

  Engine e;
};

TEST_F(AiCarControllerTest, FollowsTheRouteAndWrapsAfterTheLast) {
  WaypointContainer& r = loop(50);
  GatedAi& ai = aiTruck(r);
  CarController& car = carOf(ai);
  std::vector<int> visited{ai.currentWaypointIndex};
  float farthest = 0;
  for (int i = 0; i < 50 * 70; ++i) {
    e.runFrame(0.02f);
    if (ai.currentWaypointIndex != visited.back()) visited.push_back(ai.currentWaypointIndex);
    Vec3 p = car.transform().position();
    // Distance from the loop's rectangle (x 0..80, z 0..160), measured flat.
    float dx = std::min(std::abs(p.x - 0), std::abs(p.x - 80));
    float dz = std::min(std::abs(p.z - 0), std::abs(p.z - 160));
    bool insideX = p.x > -1 && p.x<81, insideZ = p.z> - 1 && p.z < 161;
    float off = insideX && insideZ ? std::min(dx, dz) : std::max(dx, dz);
    farthest = std::max(farthest, off);
  }
  // Every waypoint in order, past the last back to the first, and on round again.
  ASSERT_GE(visited.size(), 12u);
  for (std::size_t i = 1; i < visited.size(); ++i)
    EXPECT_EQ(visited[i], (visited[i - 1] + 1) % 8);
  EXPECT_LT(farthest, 12);
  EXPECT_GT(car.transform().up().y, 0.95f);
  EXPECT_EQ(car.inputSource, vehicle::InputSource::External);
}

TEST_F(AiCarControllerTest, StartsAtTheChosenWaypointAndDoesNothingWhileGated) {
  WaypointContainer& r = loop();
  GatedAi& ai = aiTruck(r, {80, 1.2f, 60});
  ai.startAt = 5;  // (80, 0, 20): straight behind the truck's back, so it must turn round
  e.runFrame(0.02f);
  EXPECT_EQ(ai.currentWaypointIndex, 5);
  runFrames(e, 100);
  EXPECT_EQ(ai.currentWaypointIndex, 5);
  EXPECT_NE(carOf(ai).input.steering, 0);  // turning toward it

  // Gate closed (or the car not accepting control): the AI writes nothing.
  struct Case {
    const char* name;
    bool gate, canControl;
  };
  for (Case c : {Case{"gate closed", false, true}, Case{"no control", true, false}}) {
    SCOPED_TRACE(c.name);
    GatedAi& parked = aiTruck(r, {300, 1.2f, 300});
    parked.gate = c.gate;
    carOf(parked).canControl = c.canControl;
    runFrames(e, 50);  // settle
    Vec3 at = parked.transform().position();
    runFrames(e, 150);
    const vehicle::Controls& in = carOf(parked).input;
    EXPECT_EQ(in.throttle, 0);
    EXPECT_EQ(in.brake, 0);
    EXPECT_EQ(in.steering, 0);
    EXPECT_EQ(in.handbrake, 0);
    EXPECT_EQ(parked.currentWaypointIndex, 0);
    EXPECT_LT(distance(parked.transform().position(), at), 0.5f);
  }

  // Closing the gate of a driving car lets go of its pedals once.
  ai.gate = false;
  runFrames(e, 1);
  EXPECT_EQ(carOf(ai).input.throttle, 0);
  EXPECT_EQ(carOf(ai).input.steering, 0);
  int index = ai.currentWaypointIndex;
  runFrames(e, 200);
  EXPECT_EQ(ai.currentWaypointIndex, index);
}

TEST_F(AiCarControllerTest, SlowsInBrakingZonesAndStopsBehindObstacles) {
  WaypointContainer& r = route({{0, 0, 100}, {0, 0, 400}, {0, 0, 700}}, 70);
  GatedAi& ai = aiTruck(r);
  CarController& car = carOf(ai);
  GameObject& zone = e.createObject("Zone");
  zone.transform().setPosition({0, 1, 250});
  auto& box = zone.addComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {20, 4, 100};
  zone.addComponent<vehicle::BrakingZone>().targetSpeed = 30;

  float before = 0, inZone = 0, after = 0;
  for (int i = 0; i < 50 * 40 && car.transform().position().z < 420; ++i) {
    e.runFrame(0.02f);
    float z = car.transform().position().z;
    if (z > 150 && z < 195) before = std::max(before, car.speedKmh());
    if (z > 260 && z < 300) inZone = std::max(inZone, car.speedKmh());
    if (z > 390) after = car.speedKmh();
  }
  EXPECT_GT(before, 60);
  EXPECT_LT(inZone, 34);
  EXPECT_GT(after, 45);

  // A stopped lorry on the route: the AI waits behind it without touching it. (Its obstacle ray
  // looks at the vehicle layer only.)
  GameObject& lorry = e.createObject("Lorry");
  lorry.transform().setPosition({0, 1.5f, 520});
  auto& lorryBody = lorry.addComponent<BoxCollider>();
  lorryBody.size = {2.5f, 3, 8};
  lorryBody.layer = engine::kVehicleLayer;
  lorry.addComponent<RigidBody>().mass = 8000;
  runFrames(e, 50 * 30);
  float gap = 520 - 4 - (car.transform().position().z + 2.9f);  // lorry's back to our front
  EXPECT_GT(gap, 2);
  EXPECT_LT(gap, 8);
  EXPECT_NEAR(car.speedKmh(), 0, 1);
  EXPECT_NEAR(lorry.transform().position().z, 520, 0.05f);
}

// Where a two-way route turns back on itself two cars can meet nose to nose on one line; each
// keeps to its own side instead of waiting for the other for good.
TEST_F(AiCarControllerTest, CarsMeetingNoseToNoseDoNotWaitForEachOther) {
  WaypointContainer& north = route({{0, 0, 12}, {2.5f, 0, 30}, {2.5f, 0, 400}}, 40);
  WaypointContainer& south = route({{0, 0, 2}, {-2.5f, 0, -16}, {-2.5f, 0, -400}}, 40);
  GatedAi& a = aiTruck(north, {0, 1.2f, 0});
  GatedAi& b = aiTruck(south, {0, 1.2f, 14});
  b.transform().setRotation(Quat::euler(0, 180, 0));
  runFrames(e, 50 * 12);
  // Past each other and on their way (waiting, both stand where they met).
  EXPECT_GT(a.transform().position().z, 25);
  EXPECT_LT(b.transform().position().z, -10);
}

TEST_F(AiCarControllerTest, StuckVehicleIsPutBackOnItsRouteAndBadIndexStartsOver) {
  WaypointContainer& r = route({{0, 0, 0}, {0, 0, 60}, {0, 0, 200}}, 40);
  GatedAi& ai = aiTruck(r, {0, 1.2f, 5});
  ai.stuckResetSeconds = 3;
  ai.currentWaypointIndex = 7;  // out of range: reported, and the route starts over
  GameObject& wall = e.createObject("Wall");
  wall.transform().setPosition({0, 2, 30});
  wall.addComponent<BoxCollider>().size = {30, 4, 1};
  runFrames(e, 50 * 10);
  EXPECT_TRUE(e.log().contains("waypoint 7 out of range (3 waypoints)"));
  EXPECT_TRUE(e.log().contains("was stuck and is back on its route"));
  Vec3 fwd = ai.transform().forward();
  EXPECT_GT(fwd.z, 0.95f);  // facing along the route
  EXPECT_NEAR(ai.transform().position().x, 0, 1);
}

// A stuck car is not seen coming back: where its leg would put it is watched, so it goes on at
// the first waypoint nobody sees, heading for the next.
TEST_F(AiCarControllerTest, StuckVehicleComesBackOutOfSight) {
  WaypointContainer& r = route({{0, 0, 0}, {0, 0, 60}, {0, 0, 120}, {0, 0, 200}}, 40);
  GatedAi& ai = aiTruck(r, {0, 1.2f, 5});
  ai.stuckResetSeconds = 3;
  ai.seenBelowZ = 100;
  GameObject& wall = e.createObject("Wall");
  wall.transform().setPosition({0, 2, 30});
  wall.addComponent<BoxCollider>().size = {30, 4, 1};
  runFrames(e, 50 * 10);
  ASSERT_TRUE(e.log().contains("was stuck and is back on its route"));
  EXPECT_GE(ai.transform().position().z, 100) << "put back where it is watched";
  EXPECT_EQ(ai.currentWaypointIndex, 3);
  EXPECT_GT(ai.transform().forward().z, 0.95f);
}

}  // namespace
