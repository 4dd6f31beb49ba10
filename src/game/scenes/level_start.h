// Starting straight into a level (--level): what the earlier scenes would have left behind. The
// level page's selection of theme and level, and the objects the configuration scene keeps for
// the rest of the run: the configuration object (GameConfigs with its loading page) and the
// configuration reader (XMLReader), each carrying the persistence marker.
#pragma once

#include "game/content/engagement_data.h"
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

// The first-launch, daily-bonus and reminder settings of the asset folder; empty ones (with an
// error line) when the file is missing or rejected.
content::EngagementSheet engagementSheet(engine::Engine& engine);

// Creates "GameConfigs" and "XMLReader" as persistent objects, and the reminder manager. The
// reader keeps its initial values (every ad and prompt off) until a configuration document is
// read; the configuration object takes the welcome bonus and the legal hosts of the settings.
GameConfigs& createConfigurationObjects(engine::Engine& engine,
                                        GameConfigs::NetworkReachability network);

}  // namespace scenes
