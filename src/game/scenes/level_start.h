// Starting straight into a level (--level): what the earlier scenes would have left behind. The
// level page's selection of theme and level, and the objects the configuration scene keeps for
// the rest of the run: the configuration object (GameConfigs with its loading page) and the
// configuration reader (XMLReader), each carrying the persistence marker.
#pragma once

#include "game/remote_ads/game_configs.h"
#include "platform/core/component.h"

namespace engine {
class Engine;
}

namespace scenes {

// The persistence marker: its object outlives every later scene load.
class DontDestroy : public engine::Behaviour {
  ENGINE_COMPONENT(DontDestroy)
 protected:
  void onCreated() override;
};

// The selection the level page writes: the theme, the level number and that theme's level field.
// A theme outside 1 to 4 sets only the theme and the level number.
void selectLevel(int theme, int level);

// Creates "GameConfigs" and "XMLReader" as persistent objects. The reader keeps its initial
// values (every ad and prompt off) until a configuration document is read.
GameConfigs& createConfigurationObjects(engine::Engine& engine,
                                        GameConfigs::NetworkReachability network);

}  // namespace scenes
