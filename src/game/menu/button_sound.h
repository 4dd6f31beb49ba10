// The click sound of one button: each press plays the clip on a short-lived sound object of its
// own, so the sound outlives the button's page and quick presses overlap.
#pragma once

#include <string>

#include "platform/core/component.h"

class ButtonSound : public engine::Behaviour {
  ENGINE_COMPONENT(ButtonSound)
 public:
  std::string buttonSound = "click";  // the clip

  // Plays the click on a new object that removes itself 0.35 s after it first runs.
  void ButtonClicked();

 protected:
  // Registers on the button of its own object.
  void start() override;
};
