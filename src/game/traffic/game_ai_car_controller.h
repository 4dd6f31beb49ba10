// The game's hook in the vehicle package's AI controller: a traffic car starts its route at the
// waypoint the traffic spawner chose and drives only while its drive gate
// (AiCarStartingWaypoint.moveAiNow) is open. Cars of the one-way (same-way) route open their gate
// when they start; oncoming ones wait for the proximity sphere. A stuck car is put back where the
// player's truck (the one the proximity sphere follows) does not see it appear.
#pragma once

#include "game/traffic/ai_car_starting_waypoint.h"
#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/vehicle/ai_car_controller.h"

class GameAiCarController : public vehicle::AiCarController {
  ENGINE_COMPONENT(GameAiCarController)

 protected:
  void onAiStart() override;
  bool canDriveThisStep() override;
  bool seenAt(engine::Vec3 place) const override;

 private:
  bool reportedMissing_ = false;
  engine::CachedComponent<AiCarStartingWaypoint> start_;
};
