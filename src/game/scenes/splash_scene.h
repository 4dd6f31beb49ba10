#pragma once

namespace engine {
class Engine;
}

namespace scenes {

// The first scene of a launch: the title over a plain backdrop.
void buildSplashScene(engine::Engine& engine);

}  // namespace scenes
