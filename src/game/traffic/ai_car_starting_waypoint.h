// On every traffic car: where its route starts and whether its AI may drive. The spawner and the
// proximity sphere write it; the AI car controller obeys it.
#pragma once

#include <cstdint>

#include "platform/core/component.h"

class AiCarStartingWaypoint final : public engine::Behaviour {
  ENGINE_COMPONENT(AiCarStartingWaypoint)
 public:
  int32_t firstwayPoint = 0;  // route index of the waypoint the car heads for first
  bool moveAiNow = false;     // drive gate; its first value comes from the vehicle template
};
