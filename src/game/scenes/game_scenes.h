// The game's build list: every scene and the order a launch meets them.
#pragma once

#include <string>

#include "game/scenes/configuration_objects.h"
#include "game/scenes/ingame_scene.h"

namespace engine {
class Engine;
}

namespace scenes {

struct GameScenesOptions {
  // Where the content files live; empty: engine::assetsDir().
  std::string assetsDir;
  // The configuration scene's network test and remote configuration.
  ConfigurationSettings configuration;
  InGameOptions inGame;
};

// Adds the game's scenes to the engine's build list: 0 the splash, 1 the configuration scene,
// then "MainMenu", "Loading" and "InGame". The content (levels, trucks) is loaded and generated
// when a scene first needs it (the menu's garage, the driving scene), then kept for the run;
// rejected content is an error line, an empty driving scene and an empty garage.
void addGameScenes(engine::Engine& engine, GameScenesOptions options = {});

}  // namespace scenes
