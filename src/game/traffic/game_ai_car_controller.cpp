/*
 * Supplies the base AI driver with its first waypoint and its permission to drive, both read from
 * the car's AiCarStartingWaypoint.
 */
#include "game/traffic/game_ai_car_controller.h"

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/core/engine.h"

void GameAiCarController::onAiStart() {
  if (auto* start = start_.get(*this)) currentWaypointIndex = start->firstwayPoint;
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
