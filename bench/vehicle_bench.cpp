// One headless engine frame (1/60 s, physics at 50 steps a second) of a driving scene built
// from the game's components: a long mesh road, the player's truck with six cargo boxes driven
// by the autopilot round a loop, a proximity sphere following it, and 12 AI traffic cars
// circulating on a waypoint loop beside it. The second scene adds 12 more traffic cars far down
// the road, asleep the way the game keeps them (AI car inactive under an active AI parent with
// its box collider, drive gate closed).
//
// Each run steps both scenes interleaved, one frame each per iteration, and reports the median
// frame of each (median_us with the sleepers, baseline_us without) and their ratio (sleep_ratio;
// target <= 1.25).
// `vehicle_bench --instructions N` runs N frames of the scene with sleepers under callgrind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "game/level/game_car_controller.h"
#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/game_ai_car_controller.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/waypoints.h"
#include "support/vehicle_rig.h"

namespace {

using namespace engine;
using test_support::TruckSheet;

constexpr float kFrame = 1.0f / 60;
constexpr float kLoopStart = 1000, kLoopEnd = 1800;  // the stretch everything circulates on
constexpr float kTruckLane = 7, kTrafficLane = 20;

// Keeps the proximity sphere on the truck, as the game's sphere does.
struct Follow : Behaviour {
  ENGINE_COMPONENT(Follow)
  Ref<GameObject> target;
  void update() override {
    if (GameObject* t = target.get()) transform().setPosition(t->transform().position());
  }
};

// A loop of two lanes at +-halfWidth joined by half circles, as points every ~step metres.
std::vector<Vec3> loopPoints(float halfWidth, float step) {
  std::vector<Vec3> out;
  for (float z = kLoopStart; z < kLoopEnd; z += step)
    out.push_back({halfWidth, 0, z});
  int arc = std::max(4, static_cast<int>(kPi * halfWidth / step));
  for (int i = 0; i < arc; ++i) {
    float a = kPi * static_cast<float>(i) / static_cast<float>(arc);
    out.push_back({halfWidth * std::cos(a), 0, kLoopEnd + halfWidth * std::sin(a)});
  }
  for (float z = kLoopEnd; z > kLoopStart; z -= step)
    out.push_back({-halfWidth, 0, z});
  for (int i = 0; i < arc; ++i) {
    float a = kPi * static_cast<float>(i) / static_cast<float>(arc);
    out.push_back({-halfWidth * std::cos(a), 0, kLoopStart - halfWidth * std::sin(a)});
  }
  return out;
}

// A traffic vehicle in the game's shape: AI parent (tag "AI_Vehicle", trigger box) over the AI
// car (controllers, body, wheels, starting waypoint) with its child trigger.
GameObject& trafficCar(Engine& e, vehicle::WaypointContainer& route, std::size_t at, bool awake) {
  Vec3 p = route.position(at), next = route.position((at + 1) % route.count());
  GameObject& parent = e.createObject("AiParent");
  parent.setTag("AI_Vehicle");
  parent.transform().setPositionAndRotation(p + Vec3{0, 1.2f, 0}, Quat::lookRotation(next - p));
  auto& box = parent.addComponent<BoxCollider>();
  box.isTrigger = true;
  box.size = {2.2f, 2, 5};
  TruckSheet sheet;
  sheet.mass = 1300;
  sheet.torque = 1400;
  sheet.topSpeedKmh = 70;
  sheet.grip = 1.4f;
  sheet.centerOfMass = Vec3{0, -0.4f, 0};
  // Traffic drives on the package's controller, as the game's does: no rock check.
  auto& car = test_support::addTruck<vehicle::CarController>(e, parent.transform().position(),
                                                             sheet, "AiCar");
  car.gameObject().transform().setRotation(parent.transform().rotation());
  car.gameObject().setParent(&parent);
  auto& start = car.gameObject().addComponent<AiCarStartingWaypoint>();
  start.firstwayPoint = static_cast<int>((at + 1) % route.count());
  start.moveAiNow = awake;
  car.gameObject().addComponent<GameAiCarController>().waypointsContainer =
      Ref<vehicle::WaypointContainer>(route);
  GameObject& trigger = e.createObject("ChildTrigger", &car.gameObject());
  trigger.setTag("Ai_VehicleChildTrigger");
  trigger.addComponent<BoxCollider>().isTrigger = true;
  if (!awake) car.gameObject().setActive(false);
  return parent;
}

struct Scene {
  std::unique_ptr<Engine> e;
  vehicle::CarController* truck = nullptr;
  std::vector<GameObject*> cargo;
};

Scene build(int sleepers) {
  Scene s;
  s.e = std::make_unique<Engine>();
  Engine& e = *s.e;
  e.log().setEcho(false);
  e.addSystem<PhysicsSystem>(e);
  e.batch([&] {
    test_support::addRoad(e, 2000, 60);
    GameObject& routeObject = e.createObject("TrafficRoute");
    auto& route = routeObject.addComponent<vehicle::WaypointContainer>();
    for (Vec3 p : loopPoints(kTrafficLane, 40)) {
      GameObject& w = e.createObject("WP", &routeObject);
      w.transform().setPosition(p);
      w.addComponent<vehicle::Waypoint>().targetSpeed =
          p.z > kLoopStart && p.z < kLoopEnd ? 60 : 30;
    }
    std::size_t n = route.count();
    for (int i = 0; i < 12; ++i)
      trafficCar(e, route, static_cast<std::size_t>(i) * n / 12, true);
    // Asleep far down the road, beyond the sphere's reach.
    for (int i = 0; i < sleepers; ++i) {
      GameObject& far = trafficCar(e, route, 0, false);
      far.transform().setPosition(
          {i % 2 ? kTrafficLane : -kTrafficLane, 1.2f, 100.0f + 25.0f * static_cast<float>(i)});
    }

    auto& truck = test_support::addTruck<GameCarController>(e, {kTruckLane, 1.2f, kLoopStart});
    s.truck = &truck;
    s.cargo = test_support::loadCargo(e, truck.gameObject(), 6);
    std::vector<vehicle::DrivingLinePoint> line;
    for (Vec3 p : loopPoints(kTruckLane, 5))
      line.push_back({p, 55});
    truck.gameObject().addComponent<vehicle::Autopilot>().setLine(line, true);

    GameObject& sphere = e.createObject("ProximitySphere");
    sphere.transform().setLocalScale(Vec3::one() * 250);
    sphere.addComponent<SphereCollider>().isTrigger = true;
    sphere.addComponent<RigidBody>().startKinematic = true;
    sphere.addComponent<Follow>().target = Ref<GameObject>(truck.gameObject());
  });
  for (int i = 0; i < 120; ++i)
    e.runFrame(kFrame);  // starts, settling, everyone under way
  return s;
}

double frameMicros(Engine& e) {
  auto t0 = std::chrono::steady_clock::now();
  e.runFrame(kFrame);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_TrafficFrame(benchmark::State& state) {
  const int sleepers = static_cast<int>(state.range(0));
  Scene with = build(sleepers), without = build(0);
  std::vector<double> a, b;
  for (auto _ : state) {
    a.push_back(frameMicros(*with.e));
    b.push_back(frameMicros(*without.e));
  }
  double m = median(a), base = median(b);
  int aboard = 0;
  for (GameObject* c : with.cargo)
    aboard += with.truck->transform().inverseTransformPoint(c->transform().position()).y > 0.5f;
  state.counters["median_us"] = m;
  state.counters["baseline_us"] = base;
  state.counters["sleep_ratio"] = base > 0 ? m / base : 0;
  state.counters["truck_kmh"] = with.truck->speedKmh();
  state.counters["cargo_aboard"] = aboard;
}
BENCHMARK(BM_TrafficFrame)
    ->Arg(12)
    ->Iterations(1500)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Scene scene;
  if (bench::runInstructionMode(
          argc, argv, [&] { scene = build(12); }, [&] { scene.e->runFrame(kFrame); }))
    return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
