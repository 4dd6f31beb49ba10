// The level-fail page: why the attempt failed (the HUD's fail reason), the coin balance (a
// failed attempt neither adds nor takes coins), the level-end interstitial, and retry or home.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class LevelFail : public engine::Behaviour {
  ENGINE_COMPONENT(LevelFail)
 public:
  engine::Ref<engine::Text> totalCoinsText;
  engine::Ref<engine::Text> reasonText;  // written each time the page is shown
  ENGINE_REFS(totalCoinsText, reasonText)

  void OnButtonClick(std::string btnName);
  void LoadIngameWithDelay();
  void LoadMenuWithDelay();

 protected:
  void onEnabled() override;
  void start() override;
};
