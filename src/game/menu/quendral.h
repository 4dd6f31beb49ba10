// The splash: the first scene of a launch hands over to the configuration scene after 5 s.
#pragma once

#include "platform/core/component.h"

class Quendral : public engine::Behaviour {
  ENGINE_COMPONENT(Quendral)
 public:
  static constexpr float kSplashSeconds = 5.0f;
  // Loads the scene at build position 1.
  void LoadNextScene();

 protected:
  void start() override;
};
