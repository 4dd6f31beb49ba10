// The scenes around the menu: the splash (build position 0), the configuration scene (position
// 1) and the loading scene "Loading".
//
// The configuration scene's popups of other subsystems (the first launch's user agreement and
// welcome bonus) join through `ConfigScene`: `addConfigExtras` (launch_scenes.cpp) calls one
// builder per subsystem once the configuration object exists.
#pragma once

#include "game/remote_ads/game_configs.h"
#include "game/scenes/configuration_objects.h"
#include "platform/core/engine.h"

namespace scenes {

struct ConfigScene {
  engine::Engine& engine;
  GameConfigs& configs;  // on the persistent "GameConfigs", which is also the popups' canvas
};

// A road running off towards the horizon through grass, its markings streaming past (the splash
// and the menu stand on it).
void scrollingRoad(engine::Engine& engine);
// The title over the road; Quendral hands over to position 1 after 5 s.
void buildSplashScene(engine::Engine& engine);
// The configuration objects with the launch flow on and the loading page up.
void buildConfigScene(engine::Engine& engine, const ConfigurationSettings& settings,
                      const content::EngagementSheet& engagement);
// LoadingPage with its bar: opens the scene stored under "scenetoload".
void buildLoadingScene(engine::Engine& engine);

}  // namespace scenes
