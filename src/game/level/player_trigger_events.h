// The truck's zones: finish, fail zone, speed zones, waterfall sound; and the proximity sphere
// that is switched on when the level has traffic.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"

class PlayerTriggerEvents : public engine::Behaviour {
  ENGINE_COMPONENT(PlayerTriggerEvents)
 public:
  engine::Ref<engine::GameObject> sphere;  // inactive until EnableSphere
  engine::Ref<engine::GameObject> waterFallSound;
  ENGINE_REFS(sphere, waterFallSound)

  void EnableSphere();
  // The fail zone's route: after `waittime` the HUD's pre-fail caption naming `reason`, the
  // level-fail page 3 s later. The countdown keeps running and the truck stays where it is.
  engine::Routine LoadLevelFail(float waittime, std::string reason);

 protected:
  void start() override;
  void onContactBegin(const engine::Contact& contact) override;
  void onTriggerEnter(engine::GameObject& other) override;

 private:
  void enterSpeedZone(engine::GameObject& zone);
};
