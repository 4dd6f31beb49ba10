// The loading scene: 2 s after it starts it loads the scene stored under "scenetoload" in the
// background, its bar showing the load's progress.
#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/ui.h"

class LoadingPage : public engine::Behaviour {
  ENGINE_COMPONENT(LoadingPage)
  ENGINE_REFS(_ProgressBarSlider)
 public:
  static constexpr float kWaitSeconds = 2.0f;
  std::shared_ptr<engine::AsyncLoad> _async;
  engine::Ref<engine::Image> _ProgressBarSlider;  // its fill amount is the bar

  void RequestToLoadNextScene();
  // Reads the scene name, ends on an empty one, otherwise loads it and waits for the load.
  engine::Routine ieRequestToLoadNextScene();

 protected:
  void start() override;
  void update() override;
};
