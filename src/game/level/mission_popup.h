// The mission briefing: the route's length, the level's time and reward (the cargo is a CargoRow
// on the panel), and the OK that starts the countdown and hands the truck to the player.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class MissionPopup : public engine::Behaviour {
  ENGINE_COMPONENT(MissionPopup)
 public:
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::Text> rewardText;
  engine::Ref<engine::Text> routeText;  // from the truck's start to the finish
  ENGINE_REFS(timerText, rewardText, routeText)

  void OkayBtnClicked();

  // A level time as the briefing writes it: the shortest form that reads back the same ("90",
  // "90.5").
  static std::string GeneralNumber(float value);

 protected:
  void onEnabled() override;

 private:
  static void setTruckControllable(bool can);
};
