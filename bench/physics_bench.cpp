// Cost of one 0.02 s physics step of a driving scene: a 2 km road, the player's truck with six
// cargo boxes in its bed, and traffic. Traffic beyond the awake group is parked far down the
// road, out of the world as the game keeps it; each run with sleepers also steps the same scene
// without them,
// interleaved, and reports how much the sleepers add (sleep_ratio, 1 means nothing). The last
// two runs add the proximity sphere, once meeting everything and once only the traffic layer.
//
// Counters: median_us (median wall time of one step), baseline_us (the same scene without the
// sleepers), sleep_ratio, and truck_kmh / cargo_aboard to show the scene drove as meant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/vehicle_physics.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr float kRoadHalfLength = 1000;
constexpr float kRoadHalfWidth = 6;
constexpr float kLane = 4;
constexpr uint32_t kTrafficLayer = 8;

// The proximity sphere that wakes traffic near the truck (a 250 m kinematic trigger following
// it): none, one that meets every layer (the road mesh too), one that meets only traffic.
enum class Sphere { None, AllLayers, TrafficOnly };

// A straight road along Z with gentle hills: 2 m segments, three columns of vertices across.
MeshPtr roadMesh() {
  auto mesh = std::make_shared<MeshData>();
  const int segments = static_cast<int>(2 * kRoadHalfLength / 2);
  for (int i = 0; i <= segments; ++i) {
    float z = -kRoadHalfLength + 2.0f * static_cast<float>(i);
    float y = 1.5f * std::sin(z / 80);
    for (float x : {-kRoadHalfWidth, 0.0f, kRoadHalfWidth})
      mesh->positions.push_back({x, y, z});
  }
  for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
    for (uint32_t c = 0; c < 2; ++c) {
      uint32_t a = i * 3 + c, b = a + 1, d = a + 3, e = a + 4;
      mesh->indices.insert(mesh->indices.end(), {a, d, b, b, d, e});
    }
  }
  return mesh;
}

float roadHeight(float z) {
  return 1.5f * std::sin(z / 80);
}

struct Car {
  BodyId body;
  VehicleId vehicle;
  float laneX;
  float cruiseKmh;
  float engineForce;
};

struct CarSpec {
  float mass;
  std::vector<ShapeDesc> shapes;
  Vec3 centerOfMass;
  Vec3 wheelSpan;  // connection points at (+-x, y, +-z)
  float wheelRadius;
};

CarSpec truckSpec() {
  return {6000,
          {ShapeDesc::box({1.2f, 0.3f, 3.0f}), ShapeDesc::box({1.1f, 0.8f, 0.8f}, {0, 1.1f, 2.2f})},
          {0, -0.2f, 0.3f},
          {1.0f, -0.2f, 2.1f},
          0.5f};
}

CarSpec trafficSpec() {
  return {1200, {ShapeDesc::box({0.9f, 0.5f, 2.0f})}, {0, -0.3f, 0}, {0.8f, -0.3f, 1.4f}, 0.35f};
}

class Scene {
 public:
  Scene(int awakeTraffic, int sleepingTraffic, Sphere sphere) {
    log_.setEcho(false);
    BodyDesc road;
    road.shapes = {ShapeDesc::triangleMesh(roadMesh())};
    world_.addBody(road);

    const float start = -kRoadHalfLength + 100;
    truck_ = addCar(truckSpec(), {0, roadHeight(start) + 1.2f, start}, 60, 30000, 0);
    Pose bed = world_.pose(truck_.body);
    const float masses[] = {50, 120, 300, 80, 200, 150};
    for (int i = 0; i < 6; ++i) {
      BodyDesc box;
      box.mass = masses[i];
      box.friction = 0.8f;
      box.shapes = {ShapeDesc::box({0.4f, 0.4f, 0.4f})};
      Vec3 local{i % 2 == 0 ? -0.55f : 0.55f, 0.72f, -2.2f + 1.0f * static_cast<float>(i / 2)};
      box.pose = {bed.position + bed.rotation * local, bed.rotation};
      cargo_.push_back(world_.addBody(box));
    }
    for (int i = 0; i < awakeTraffic; ++i) {
      float z = start - 30 + 12.0f * static_cast<float>(i / 2);
      traffic_.push_back(addCar(trafficSpec(), {i % 2 ? kLane : -kLane, roadHeight(z) + 1, z}, 60,
                                6000, kTrafficLayer));
    }
    std::vector<Car> far;
    for (int i = 0; i < sleepingTraffic; ++i) {
      float z = kRoadHalfLength - 300 + 15.0f * static_cast<float>(i / 2);
      far.push_back(addCar(trafficSpec(), {i % 2 ? kLane : -kLane, roadHeight(z) + 1, z}, 0, 0,
                           kTrafficLayer));
    }
    if (sphere != Sphere::None) {
      BodyDesc d;
      d.kinematic = true;
      d.trigger = true;
      d.mask = sphere == Sphere::AllLayers ? kAllLayers : 1u << kTrafficLayer;
      d.shapes = {ShapeDesc::sphere(250)};
      d.pose = world_.pose(truck_.body);
      sphere_ = world_.addBody(d);
    }
    for (int i = 0; i < 50; ++i)
      world_.step(kStep);  // everything settles on its springs
    // Parked the way the game parks traffic beyond the sphere: out of the world, not just
    // asleep in it.
    for (const Car& c : far)
      world_.setEnabled(c.body, false);
  }

  void step() {
    if (sphere_) world_.moveKinematic(sphere_, {world_.pose(truck_.body).position, {}});
    drive(truck_);
    for (Car& c : traffic_)
      drive(c);
    world_.step(kStep);
  }

  float truckKmh() const { return vehicles_.speedKmh(truck_.vehicle); }
  // Cargo boxes still on the bed.
  int cargoAboard() const {
    Pose bed = world_.pose(truck_.body);
    int n = 0;
    for (BodyId box : cargo_) {
      Vec3 p = bed.rotation.inverse() * (world_.pose(box).position - bed.position);
      n += p.y > 0.3f && std::abs(p.x) < 1.2f && std::abs(p.z) < 3 ? 1 : 0;
    }
    return n;
  }

 private:
  Car addCar(const CarSpec& sheet, Vec3 at, float cruiseKmh, float engineForce, uint32_t layer) {
    BodyDesc d;
    d.mass = sheet.mass;
    d.layer = layer;
    d.shapes = sheet.shapes;
    d.centerOfMass = sheet.centerOfMass;
    d.friction = 0.8f;
    d.pose.position = at;
    BodyId body = world_.addBody(d);
    VehicleDesc v;
    for (float z : {sheet.wheelSpan.z, -sheet.wheelSpan.z}) {
      for (float x : {-sheet.wheelSpan.x, sheet.wheelSpan.x}) {
        WheelDesc w;
        w.connectionPoint = {x, sheet.wheelSpan.y, z};
        w.radius = sheet.wheelRadius;
        w.steers = z > 0;
        w.driven = z < 0;
        v.wheels.push_back(w);
      }
    }
    return {body, vehicles_.addVehicle(body, v), at.x, cruiseKmh, engineForce};
  }

  // Cruise control and lane keeping, about what the AI driver feeds the vehicles.
  void drive(Car& c) {
    Pose p = world_.pose(c.body);
    Vec3 forward = vehicles_.forwardVector(c.vehicle);
    float steer = std::clamp(-(p.position.x - c.laneX) * 2 - forward.x * 30, -10.0f, 10.0f);
    bool slow = vehicles_.speedKmh(c.vehicle) < c.cruiseKmh;
    vehicles_.drive(c.vehicle, slow ? c.engineForce : 0, 0, steer);
  }

  Log log_;
  PhysicsWorld world_{log_};
  VehiclePhysics vehicles_{world_};
  Car truck_;
  std::vector<BodyId> cargo_;
  std::vector<Car> traffic_;
  BodyId sphere_;
};

double median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Times `steps` steps of the scene, one by one.
void timeSteps(Scene& scene, int steps, std::vector<double>& out) {
  for (int i = 0; i < steps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    scene.step();
    auto t1 = std::chrono::steady_clock::now();
    out.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
}

// One iteration is a block of 50 steps of the scene, then 50 of the same scene without the
// sleepers: blocks keep each world warm in the caches while both share the machine's load.
void BM_PhysicsStep(benchmark::State& state) {
  constexpr int kBlock = 50;
  const int awake = static_cast<int>(state.range(0));
  const int asleep = static_cast<int>(state.range(1));
  const auto sphere = static_cast<Sphere>(state.range(2));
  Scene scene(awake, asleep, sphere);
  std::unique_ptr<Scene> baseline =
      asleep > 0 ? std::make_unique<Scene>(awake, 0, sphere) : nullptr;
  std::vector<double> times, baseTimes;
  times.reserve(4096);
  baseTimes.reserve(4096);
  for (auto _ : state) {
    timeSteps(scene, kBlock, times);
    if (baseline) timeSteps(*baseline, kBlock, baseTimes);
  }
  double m = median(times);
  state.counters["median_us"] = m;
  if (baseline) {
    double b = median(baseTimes);
    state.counters["baseline_us"] = b;
    state.counters["sleep_ratio"] = b > 0 ? m / b : 0;
  }
  state.counters["truck_kmh"] = scene.truckKmh();
  state.counters["cargo_aboard"] = scene.cargoAboard();
}

// (awake traffic, sleeping traffic, sphere); 30 blocks are 30 s of driving, within the road.
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"awake", "asleep", "sphere"})
    ->Args({0, 0, 0})
    ->Args({12, 0, 0})
    ->Args({12, 12, 0})
    ->Args({0, 24, 0})
    ->Args({12, 12, static_cast<int>(Sphere::AllLayers)})
    ->Args({12, 12, static_cast<int>(Sphere::TrafficOnly)})
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
