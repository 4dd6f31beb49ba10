// Stand-ins for the menu and loading scenes until their own builders exist, so that a launch and
// the level pages' buttons lead somewhere playable. "MainMenu" is a level picker: every level of
// every theme, the open ones taking taps, each with its stars; a tap selects that level and goes
// through "Loading" into the driving scene, as the level page will. "Loading" opens the scene
// stored under "scenetoload" 2 s after it starts (nothing when that is empty).
#pragma once

#include <string>

#include "platform/core/component.h"

namespace engine {
class Engine;
}

namespace scenes {

// Opens `scene` `delay` seconds after it starts; an empty `scene` opens the one stored under
// "scenetoload" (nothing when that is empty too).
class LoadSceneAfter : public engine::Behaviour {
  ENGINE_COMPONENT(LoadSceneAfter)
 public:
  float delay = 2;
  std::string scene;
  void LoadNow();

 protected:
  void start() override;
};

// The picker's taps: selects the level and loads the driving scene through the loading screen.
class LevelPicker : public engine::Behaviour {
  ENGINE_COMPONENT(LevelPicker)
 public:
  void Pick(int theme, int level);
};

void buildMainMenuPlaceholder(engine::Engine& engine);
void buildLoadingPlaceholder(engine::Engine& engine);

}  // namespace scenes
