// A speed zone's settings, read by the truck when it drives in.
#pragma once

#include "platform/core/component.h"

class TruckSpeedTrigger : public engine::Component {
  ENGINE_COMPONENT(TruckSpeedTrigger)
 public:
  bool isSpeedIncreaseTrigger = false;  // biased all-wheel drive; otherwise rear-wheel drive
  float speedVal = 0;                   // the truck's maximum engine torque in the zone
};
