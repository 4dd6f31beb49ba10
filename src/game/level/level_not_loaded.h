// The driving scene of a level whose data did not load: it says so and offers the way back to
// the menu, where the other levels still play.
#pragma once

#include <string>

#include "platform/core/component.h"

class LevelNotLoaded : public engine::Behaviour {
  ENGINE_COMPONENT(LevelNotLoaded)
 public:
  // "HomeBtn": the menu, 0.35 s after the press, as every page button.
  void OnButtonClick(std::string btnName);
  void LoadMenuWithDelay();
};
