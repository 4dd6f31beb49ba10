/*
 * Runs two coroutines side by side, one per route, that place vehicles from randomly drawn
 * templates, and a timer that later puts the placed cars to sleep. Both routes go through
 * spawnRoute and placeVehicle and add to the same ai_vehiclesList, which the timer walks.
 * Templates, containers, counts and spawn points must be filled in before the coroutines first
 * resume.
 */
#include "game/traffic/spawn_traffic.h"

#include <string>

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/core/engine.h"
#include "platform/vehicle/ai_car_controller.h"

namespace {

constexpr float kFirstSpawn = 0.01f;
constexpr float kBetweenSpawns = 0.1f;
constexpr float kSleepAll = 8;
constexpr float kAboveWaypoint = 2;

}  // namespace

void SpawnTraffic::onCreated() {
  instance = this;
}

void SpawnTraffic::start() {
  // The routes interleave, so ai_Obj and ai_VehiclePos describe the latest vehicle of either one.
  startRoutine(SpawnOneWayAIVehicles(kFirstSpawn));
  startRoutine(SpawnTwoWayAIVehicles(kFirstSpawn));
  // Runs once. Vehicle i is due no earlier than 0.01 + 0.1 * i seconds, so at most about 80 per
  // route are placed by then; later ones aren't put to sleep here.
  invoke(&SpawnTraffic::SetAiVehiclesKinematic, kSleepAll);
}

engine::Routine SpawnTraffic::SpawnOneWayAIVehicles(float time) {
  return spawnRoute(Route::OneWay, time);
}

engine::Routine SpawnTraffic::SpawnTwoWayAIVehicles(float time) {
  return spawnRoute(Route::TwoWay, time);
}

engine::Routine SpawnTraffic::spawnRoute(Route route, float time) {
  co_await engine::seconds(time);
  const int32_t count = route == Route::OneWay ? totalOneWayVehicles : totalTwoWayVehicles;
  for (int32_t i = 0; i < count; ++i) {
    // Bad level data stops this route only; the other route and the 8 s sleep go on.
    if (!placeVehicle(route, i)) co_return;
    co_await engine::seconds(kBetweenSpawns);
  }
}

// Every check comes before instantiate, so a failure leaves no half-prepared copy in the scene or
// the list.
bool SpawnTraffic::placeVehicle(Route route, int32_t i) {
  const bool oneWay = route == Route::OneWay;
  const char* name = oneWay ? "one-way" : "two-way";
  auto fail = [&](const std::string& why) {
    engine().log().error(std::string("SpawnTraffic: ") + name + " vehicle " + std::to_string(i) +
                         ": " + why + "; no more vehicles on that route");
    return false;
  };
  vehicle::WaypointContainer* container =
      (oneWay ? oneWay_WaypointContainer : twoWay_WaypointContainer).get();
  const std::vector<int32_t>& spawnPoints = oneWay ? oneWaySpawnPoints : twoWaySpawnPonts;
  if (!container) return fail("the route has no waypoint container");
  if (static_cast<std::size_t>(i) >= spawnPoints.size())
    return fail("only " + std::to_string(spawnPoints.size()) + " spawn points are listed");
  const int32_t k = spawnPoints[static_cast<std::size_t>(i)];
  // With 10 waypoints the highest usable k is 8. The sign test must come first: -1 cast to size_t
  // and increased by one wraps to 0 and would pass the range test.
  const std::size_t waypoints = container->count();
  // The vehicle stands on waypoint k and faces k + 1, so both must exist.
  if (k < 0 || static_cast<std::size_t>(k) + 1 >= waypoints)
    return fail("spawn index " + std::to_string(k) + " needs a waypoint after it (the route has " +
                std::to_string(waypoints) + ")");
  // Must precede the draw, which would otherwise have no index to choose.
  if (TrafficVehicles.empty()) return fail("there are no vehicle templates");
  const int r = engine().random().range(0, static_cast<int>(TrafficVehicles.size()));
  const engine::GameObject* original = TrafficVehicles[static_cast<std::size_t>(r)].get();
  // The template is checked for what is dereferenced on the copy below, where no null tests
  // follow.
  const engine::GameObject* car = original ? original->child(0) : nullptr;
  if (!car || !car->getComponent<vehicle::AiCarController>() ||
      !car->getComponent<AiCarStartingWaypoint>())
    return fail("vehicle template " + std::to_string(r) +
                " has no AI car (child 0 with an AI car controller and a starting waypoint)");

  const engine::Vec3 p = container->position(static_cast<std::size_t>(k));
  // Raised 2 units above the waypoint; only the position is raised, so the facing still follows
  // the line between the two waypoints.
  ai_VehiclePos = {p.x, p.y + kAboveWaypoint, p.z};
  // A zero direction (two waypoints in one place) gives the identity orientation.
  const engine::Quat facing =
      engine::Quat::lookRotation(container->position(static_cast<std::size_t>(k) + 1) - p);
  engine::GameObject& copy = engine().instantiate(*original, ai_VehiclePos, facing);
  ai_Obj = copy;
  engine::GameObject* aiCar = copy.child(0);
  // Set per copy, since both routes draw from the same templates.
  aiCar->getComponent<vehicle::AiCarController>()->waypointsContainer = container;
  // The car already stands on k, so it heads for the next one: spawned on 4, it starts towards 5.
  // GameAiCarController reads this in onAiStart.
  aiCar->getComponent<AiCarStartingWaypoint>()->firstwayPoint = k + 1;
  ai_vehiclesList.emplace_back(&copy);
  return true;
}

// Sleep means deactivating child 0. The parent stays active with its collider, so SphereRadius can
// still detect it and wake the car.
void SpawnTraffic::SetAiVehiclesKinematic() {
  for (auto& v : ai_vehiclesList) {
    engine::GameObject* vehicleObj = v.get();
    engine::GameObject* aiCar = vehicleObj ? vehicleObj->child(0) : nullptr;
    if (!aiCar) continue;  // gone, or its car was detached: nothing left to put to sleep
    aiCar->setActive(false);
    // The gate closes together with the car because SphereRadius opens it only when it wakes an
    // inactive one.
    if (auto* gate = aiCar->getComponent<AiCarStartingWaypoint>()) gate->moveAiNow = false;
  }
}
