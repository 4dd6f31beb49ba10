/*
 * Runs the traffic spawner inside a real engine, frame by frame, and checks when and where
 * vehicles appear, which way they face and when they are put to sleep. Most tests call build,
 * which creates two routes, the templates and the spawner, lets a callback set counts and spawn
 * points, then runs the first frame. After that, run or frame moves time on and on() sorts the
 * placed vehicles by route. Tests that loop over cases make a new TrafficScene for each one, so no
 * vehicles or log lines carry over.
 */
#include "game/traffic/spawn_traffic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/vehicle/ai_car_controller.h"
#include "support/level_scene.h"
#include "support/traffic_vehicle.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// Kept apart from the gtest fixture so that a test can build several scenes in a loop. The raw
// pointers are null until build has run and refer to objects that live in `engine`.
struct TrafficScene {
  engine::Engine engine;
  SpawnTraffic* spawner = nullptr;
  vehicle::WaypointContainer* oneWay = nullptr;
  vehicle::WaypointContainer* twoWay = nullptr;
  // Taken after the first frame, so the tests measure delays from the spawner's start and not from
  // the creation of the engine.
  double startedAt = 0;

  TrafficScene() { engine.log().setEcho(false); }

  // A route of `n` waypoints along a gentle curve.
  vehicle::WaypointContainer& route(const std::string& name, int n, float x) {
    GameObject& o = engine.createObject(name);
    auto& c = o.addComponent<vehicle::WaypointContainer>();
    for (int i = 0; i < n; ++i) {
      GameObject& w = engine.createObject("Waypoint" + std::to_string(i), &o);
      // x grows with the square of i, so every segment has its own direction: the step from
      // waypoint 6 to 7 is (3.9, 0.5, 20), from 7 to 8 it is (4.5, 0.5, 20). A vehicle facing
      // along the wrong segment can thus be told apart.
      w.transform().setPosition({x + 0.3f * i * i, 0.5f * i, 20.0f * i});
      w.addComponent<vehicle::Waypoint>();
    }
    return c;
  }
  // Builds the spawner; `setup` fills in counts and spawn points before the scene starts.
  void build(const std::function<void(SpawnTraffic&)>& setup, int waypoints = 10) {
    engine.batch([&] {
      oneWay = &route("OneWay", waypoints, 0);
      twoWay = &route("TwoWay", waypoints, 50);
      spawner = &engine.createObject("Traffic").addComponent<SpawnTraffic>();
      spawner->TrafficVehicles = {&test::aiVehicleTemplate(engine, "Car0"),
                                  &test::aiVehicleTemplate(engine, "Car1")};
      spawner->oneWay_WaypointContainer = oneWay;
      spawner->twoWay_WaypointContainer = twoWay;
      setup(*spawner);
    });
    frame();
    startedAt = engine.time().time();
  }
  void frame() { engine.runFrame(test::kFrame); }
  void run(float s) {
    // Rounds up to whole frames. The 1e-3 taken off keeps a quotient such as 6.0000005, which is
    // only float rounding, from costing a seventh frame.
    for (int i = 0; i < static_cast<int>(std::ceil(s / test::kFrame - 1e-3f)); ++i)
      frame();
  }
  // Vehicles placed on a route, in placing order.
  std::vector<GameObject*> on(const vehicle::WaypointContainer* r) {
    std::vector<GameObject*> out;
    // Child 0 of each spawned parent is the car, and its controller holds the route it was given,
    // which is what sorts the vehicles here.
    for (auto& v : spawner->ai_vehiclesList)
      if (v->child(0)->getComponent<vehicle::AiCarController>()->waypointsContainer.get() == r)
        out.push_back(v.get());
    return out;
  }
};

struct Traffic : ::testing::Test, TrafficScene {};

TEST_F(Traffic, PlacesOneVehiclePerRouteEveryTenthOfASecond) {
  build([](SpawnTraffic& s) {
    s.totalOneWayVehicles = 3;
    s.oneWaySpawnPoints = {1, 4, 7};
    s.totalTwoWayVehicles = 2;
    s.twoWaySpawnPonts = {0, 5};
  });
  // When each vehicle appeared, seconds after the spawner started.
  std::vector<double> placedAt;
  while (engine.time().time() - startedAt < 0.5) {
    frame();
    // A loop and not a single check, because both routes can place a vehicle in the same frame and
    // each needs its own time.
    while (placedAt.size() < spawner->ai_vehiclesList.size())
      placedAt.push_back(engine.time().time() - startedAt);
  }
  ASSERT_EQ(spawner->ai_vehiclesList.size(), 5u);
  // Both routes place side by side: one-way 0, two-way 0, one-way 1, two-way 1, one-way 2.
  const double expected[] = {0.01, 0.01, 0.11, 0.11, 0.21};
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_NEAR(placedAt[i], expected[i], 2 * test::kFrame) << "vehicle " << i;
  EXPECT_EQ(on(oneWay).size(), 3u);
  EXPECT_EQ(on(twoWay).size(), 2u);
  EXPECT_EQ(spawner->ai_Obj.get(), spawner->ai_vehiclesList.back().get());
}

TEST_F(Traffic, AVehicleStandsAboveItsWaypointFacingTheNext) {
  build([](SpawnTraffic& s) {
    s.totalOneWayVehicles = 3;
    // Index 8 is the last usable one on a route of 10, since the vehicle needs waypoint 9 to face.
    s.oneWaySpawnPoints = {0, 6, 8};
  });
  run(0.4f);
  const std::vector<GameObject*> placed = on(oneWay);
  ASSERT_EQ(placed.size(), 3u);
  const int spawnAt[] = {0, 6, 8};
  for (std::size_t i = 0; i < 3; ++i) {
    const int k = spawnAt[i];
    GameObject& v = *placed[i];
    const Vec3 p = oneWay->position(k);
    EXPECT_EQ(v.transform().position(), (Vec3{p.x, p.y + 2, p.z}));
    const Vec3 ahead = engine::normalize(oneWay->position(k + 1) - p);
    const Vec3 facing = v.transform().forward();
    // A dot product within 1e-4 of 1 allows about 0.8 degrees. Neighbouring segments differ by
    // about 1.6 degrees, so facing the wrong one fails.
    EXPECT_NEAR(engine::dot(facing, ahead), 1, 1e-4f) << "vehicle on waypoint " << k;
    // The first target is the waypoint the vehicle faces, not the one it stands on: spawn index 6
    // gives 7.
    EXPECT_EQ(v.child(0)->getComponent<AiCarStartingWaypoint>()->firstwayPoint, k + 1);
    EXPECT_TRUE(v.child(0)->getComponent<AiCarStartingWaypoint>()->moveAiNow)
        << "the gate keeps the template's value";
    EXPECT_EQ(v.parent(), nullptr);
    // The test does not fix which template is picked, so either clone name passes.
    EXPECT_TRUE(v.name() == "Car0(Clone)" || v.name() == "Car1(Clone)") << v.name();
  }
}

TEST_F(Traffic, TwoWaypointsInOnePlaceGiveTheIdentityOrientation) {
  build([this](SpawnTraffic& s) {
    // The callback runs after the routes are built, so waypoint 3 can be moved onto waypoint 2
    // here. The step between them is then zero and gives no direction to face.
    oneWay->gameObject().child(3)->transform().setPosition(oneWay->position(2));
    s.totalOneWayVehicles = 1;
    s.oneWaySpawnPoints = {2};
  });
  run(0.1f);
  ASSERT_EQ(on(oneWay).size(), 1u);
  EXPECT_EQ(on(oneWay)[0]->transform().rotation(), engine::Quat::identity());
}

TEST_F(Traffic, EverythingPlacedByEightSecondsGoesToSleep) {
  // 90 vehicles on one route take about 9 s to place.
  build(
      [](SpawnTraffic& s) {
        // The 100 waypoints passed below leave one after each spawn index from 0 to 89, so no
        // entry breaks the route's limits.
        s.totalOneWayVehicles = 90;
        for (int i = 0; i < 90; ++i)
          s.oneWaySpawnPoints.push_back(i);
        s.totalTwoWayVehicles = 2;
        s.twoWaySpawnPonts = {3, 4};
      },
      100);
  auto asleep = [](const engine::Ref<GameObject>& v) { return !v->child(0)->activeSelf(); };
  run(0.1f);
  ASSERT_FALSE(spawner->ai_vehiclesList.empty());
  // Steps one frame at a time so that the clock is read in the very frame the first car falls
  // asleep.
  while (!asleep(spawner->ai_vehiclesList.front()))
    frame();
  EXPECT_NEAR(engine.time().time() - startedAt, 8, test::kFrame);
  // Reaches about 9.5 s, past the last placing, so the list is complete before it is split into
  // sleeping and waking cars.
  run(1.5f);
  ASSERT_EQ(spawner->ai_vehiclesList.size(), 92u);
  // The vehicles placed by then sleep, in placing order; the later ones were never touched.
  std::size_t sleepers = 0;
  while (asleep(spawner->ai_vehiclesList[sleepers]))
    ++sleepers;
  // At ten vehicles a second about 80 one-way and 2 two-way ones stand by 8 s. The bounds are
  // loose because frame rounding shifts the exact number.
  EXPECT_GT(sleepers, 70u);
  EXPECT_LT(sleepers, 92u);
  for (std::size_t i = 0; i < 92; ++i) {
    GameObject& v = *spawner->ai_vehiclesList[i];
    EXPECT_TRUE(v.activeSelf()) << "the AI parent stays";
    EXPECT_EQ(v.child(0)->activeSelf(), i >= sleepers) << i;
    EXPECT_EQ(v.child(0)->getComponent<AiCarStartingWaypoint>()->moveAiNow, i >= sleepers) << i;
  }
}

// Data that breaks a route's limits stops that route before the bad entry, with an error line;
// the other route and the sleep are unaffected.
struct BadRoute {
  const char* what;
  std::function<void(SpawnTraffic&)> spoil;
  std::size_t placed;  // on the one-way route
  // Text the log must contain; some cases give only part of the line.
  const char* line;
};

TEST_F(Traffic, BadRouteDataStopsThatRouteOnly) {
  // `placed` equals the position of the first bad entry, as the vehicles before it are still
  // placed: spoiling entry 1 leaves 1 vehicle.
  const BadRoute cases[] = {
      {"spawn index at the last waypoint", [](SpawnTraffic& s) { s.oneWaySpawnPoints[2] = 9; }, 2,
       "SpawnTraffic: one-way vehicle 2: spawn index 9 needs a waypoint after it (the route has "
       "10)"},
      {"spawn index past the end", [](SpawnTraffic& s) { s.oneWaySpawnPoints[1] = 40; }, 1,
       "spawn index 40 needs a waypoint after it"},
      {"negative spawn index", [](SpawnTraffic& s) { s.oneWaySpawnPoints[0] = -1; }, 0,
       "spawn index -1"},
      {"fewer spawn points than vehicles", [](SpawnTraffic& s) { s.totalOneWayVehicles = 5; }, 3,
       "SpawnTraffic: one-way vehicle 3: only 3 spawn points are listed"},
      {"no route", [](SpawnTraffic& s) { s.oneWay_WaypointContainer = nullptr; }, 0,
       "one-way vehicle 0: the route has no waypoint container"},
  };
  for (const BadRoute& c : cases) {
    TrafficScene t;
    t.build([&](SpawnTraffic& s) {
      s.totalOneWayVehicles = 3;
      s.oneWaySpawnPoints = {1, 2, 3};
      s.totalTwoWayVehicles = 3;
      s.twoWaySpawnPonts = {1, 2, 3};
      // Runs last, so it overwrites one setting of an otherwise valid scene.
      c.spoil(s);
    });
    t.run(1);
    // `t.oneWay` still points to the route in the "no route" case, where only the spawner's own
    // reference is cleared.
    EXPECT_EQ(t.on(t.oneWay).size(), c.placed) << c.what;
    EXPECT_EQ(t.on(t.twoWay).size(), 3u) << c.what;
    EXPECT_TRUE(t.engine.log().contains(c.line)) << c.what;
    // Brings the scene to about 8.5 s, past the moment of sleep at 8 s.
    t.run(7.5f);
    for (auto& v : t.spawner->ai_vehiclesList)
      EXPECT_FALSE(v->child(0)->activeSelf()) << c.what;
  }
}

TEST_F(Traffic, TemplatesTheSpawnerCannotUseStopTheRoute) {
  for (bool empty : {true, false}) {
    TrafficScene t;
    t.build([&](SpawnTraffic& s) {
      if (empty)
        s.TrafficVehicles.clear();
      else
        s.TrafficVehicles = {&t.engine.createTemplate("JustABox")};
      s.totalOneWayVehicles = 2;
      s.oneWaySpawnPoints = {1, 2};
    });
    t.run(1);
    EXPECT_TRUE(t.spawner->ai_vehiclesList.empty());
    EXPECT_TRUE(t.engine.log().contains(empty ? "there are no vehicle templates"
                                              : "vehicle template 0 has no AI car"));
  }
}

TEST_F(Traffic, NoCountPlacesNothing) {
  build([](SpawnTraffic& s) {
    s.totalOneWayVehicles = 0;
    s.oneWaySpawnPoints = {1, 2};
    // A negative count has to behave like zero.
    s.totalTwoWayVehicles = -4;
  });
  run(1);
  EXPECT_TRUE(spawner->ai_vehiclesList.empty());
  EXPECT_EQ(SpawnTraffic::instance.get(), spawner);
}

}  // namespace
