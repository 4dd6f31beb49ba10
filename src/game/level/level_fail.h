// The level-fail page: the coin balance (a failed attempt neither adds nor takes coins), the
// level-end interstitial, and retry or home.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui.h"

class LevelFail : public engine::Behaviour {
  ENGINE_COMPONENT(LevelFail)
 public:
  engine::Ref<engine::Text> totalCoinsText;
  ENGINE_REFS(totalCoinsText)

  void OnButtonClick(std::string btnName);
  void LoadIngameWithDelay();
  void LoadMenuWithDelay();

 protected:
  void start() override;
};
