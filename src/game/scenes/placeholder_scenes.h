// Stand-ins for the menu and loading scenes until their own builders exist, so that the level
// pages' home and retry buttons lead somewhere: "MainMenu" shows its name, "Loading" opens the
// scene stored under "scenetoload" 2 s after it starts (nothing when that is empty).
#pragma once

#include "platform/engine/component.h"

namespace engine {
class Engine;
}

namespace scenes {

class LoadStoredScene : public engine::Behaviour {
  ENGINE_COMPONENT(LoadStoredScene)
 public:
  float delay = 2;
  void LoadNow();

 protected:
  void start() override;
};

void buildMainMenuPlaceholder(engine::Engine& engine);
void buildLoadingPlaceholder(engine::Engine& engine);

}  // namespace scenes
