// The objects the configuration scene keeps for the rest of the run: the configuration object
// (GameConfigs with its loading page and the ad-loading page) and the configuration reader
// (XMLReader), each carrying the persistence marker (`DontDestroy`). The configuration scene makes
// them; a level started directly (--level) gets the same objects, without the launch flow.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "game/content/engagement_data.h"
#include "game/remote_ads/game_configs.h"

namespace engine {
class Engine;
}

namespace scenes {

// The first-launch, daily-bonus and reminder settings of `assetsDir`; empty ones (with an error
// line) when the file is missing or rejected.
content::EngagementSheet engagementSheet(engine::Engine& engine, const std::string& assetsDir);

// What the configuration scene sets on those objects beyond the game's data: the network the
// device reports and where the remote configuration lives.
struct ConfigurationSettings {
  GameConfigs::NetworkReachability network = GameConfigs::NetworkReachability::NotReachable;
  // Set: asked at every network test instead of `network`.
  std::function<GameConfigs::NetworkReachability()> probe;
  // The main configuration document; empty: the reader's download fails at once.
  std::string xmlLink;
  // Each label's content host with its scheme; an empty one keeps the configuration object's.
  std::array<std::string, 2> contentHosts;
  GameConfigs::GameCategory gameCategory = GameConfigs::GameCategory::Simulation;
};

// Creates "GameConfigs" and "XMLReader" as persistent objects, the loading page hidden, and the
// reminder manager. The reader keeps its initial values (every ad and prompt off) until a
// configuration document is read; the configuration object takes the welcome bonus and the
// legal hosts of `engagement`.
GameConfigs& createConfigurationObjects(engine::Engine& engine,
                                        const ConfigurationSettings& settings,
                                        const content::EngagementSheet& engagement);
// The same with the engagement settings read from engine::assetsDir().
GameConfigs& createConfigurationObjects(engine::Engine& engine,
                                        const ConfigurationSettings& settings = {});
// The same with only the network set.
GameConfigs& createConfigurationObjects(engine::Engine& engine,
                                        GameConfigs::NetworkReachability network);

}  // namespace scenes
