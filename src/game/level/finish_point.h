// The finish marker: its visible part disappears for good once the truck comes near.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class FinishPoint : public engine::Behaviour {
  ENGINE_COMPONENT(FinishPoint)
 public:
  engine::Ref<engine::GameObject> cylinder;
  engine::Ref<engine::GameObject> player;  // the truck, taken at start
  float distance = 40;
  ENGINE_REFS(cylinder, player)

 protected:
  void start() override;
  void update() override;
};
