#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// The first scene of a launch: the title over a plain backdrop, then the menu 5 s later.
void buildSplashScene(engine::Engine& engine);

}  // namespace scenes
