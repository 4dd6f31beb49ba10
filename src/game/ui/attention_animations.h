// Buttons that breathe (pulse in size) to draw the player's eye.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

// Makes the button it sits on grow and shrink without end.
class PingPongAnim : public engine::Behaviour {
  ENGINE_COMPONENT(PingPongAnim)
 public:
  float AnimSpeed = 1;    // scale units per second
  float ScaleVal = 1.1f;  // target scale of x and y
  float delay = 0;        // seconds from enabling to the first swing

  // Swings between the scale the button has now and (ScaleVal, ScaleVal, its z), forever.
  void TweenButton();

 protected:
  void onEnabled() override;
};

// Picks one button of a set at random, 2 s after being enabled, and makes that one breathe.
class PingPongRandomBtns : public engine::Behaviour {
  ENGINE_COMPONENT(PingPongRandomBtns)
  ENGINE_REFS(randBtns)
 public:
  std::vector<engine::Ref<engine::GameObject>> randBtns;
  int randNum = 0;  // index of the button chosen last

  void AnimateRandBtns();

 protected:
  void onEnabled() override;
};
