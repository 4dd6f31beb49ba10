#include "game/traffic/game_ai_car_controller.h"

#include "game/traffic/ai_car_starting_waypoint.h"
#include "game/traffic/spawn_traffic.h"
#include "game/traffic/sphere_radius.h"
#include "platform/core/engine.h"

namespace {

// The chase camera looks ahead from a little behind the truck, and the fog hides what is far.
constexpr float kSightBehind = 30;  // m behind the truck: behind the camera
constexpr float kSightRange = 350;  // m: the fog's end
// Never onto the truck itself, seen or not.
constexpr float kTruckClearance = 15;

}  // namespace

bool GameAiCarController::seenAt(engine::Vec3 place) const {
  const SphereRadius* sphere = SphereRadius::instance.get();
  const engine::GameObject* truck = sphere ? sphere->follow.get() : nullptr;
  if (!truck) return false;
  const engine::Vec3 at = truck->transform().position();
  const engine::Vec3 to = place - at;
  const float d = engine::length(to);
  if (d < kTruckClearance) return true;
  return d < kSightRange && engine::dot(to, truck->transform().forward()) > -kSightBehind;
}

void GameAiCarController::onAiStart() {
  auto* start = start_.get(*this);
  if (!start) return;
  currentWaypointIndex = start->firstwayPoint;
  // Same-way traffic sets out at once, as before the truck: waiting in a lane the truck is about
  // to use, it would be woken beside it. Oncoming traffic waits where it was placed, to be met.
  const SpawnTraffic* spawn = SpawnTraffic::instance.get();
  if (spawn && waypointsContainer && waypointsContainer == spawn->oneWay_WaypointContainer)
    start->moveAiNow = true;
}

bool GameAiCarController::canDriveThisStep() {
  auto* start = start_.get(*this);
  // The flag limits the report to one line per car, as this check is repeated.
  if (!start && !reportedMissing_) {
    reportedMissing_ = true;
    engine().log().error("ai car: '" + gameObject().name() +
                         "' has no AiCarStartingWaypoint; it stays parked");
  }
  return start && start->moveAiNow;
}
