// The game's build list: every scene and the order a launch meets them.
#pragma once

#include <string>

#include "game/scenes/ingame_scene.h"

namespace engine {
class Engine;
}

namespace scenes {

struct GameScenesOptions {
  // Where the content files live; empty: engine::assetsDir().
  std::string assetsDir;
  InGameOptions inGame;
};

// Adds the game's scenes to the engine's build list (position 0 is the first scene). The
// driving scene's content is loaded and generated when it is first built, then kept for the
// run; rejected content is an error line and an empty scene.
void addGameScenes(engine::Engine& engine, GameScenesOptions options = {});

}  // namespace scenes
