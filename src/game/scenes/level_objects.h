// The driving scene's level objects: one inactive object per level of every theme, holding
// its details, spawn marker, road and ground, side rocks, finish, fail, speed and waterfall
// zones, traffic routes and spawner, the autopilot's line and the road as the HUD reads it;
// and the level's environment template (scenery, the theme's ambient sound).
#pragma once

#include <vector>

#include "game/content/level_data.h"
#include "platform/core/game_object.h"

namespace engine {
class Engine;
}

namespace scenes {

struct InGameAssets;
struct LevelAssets;

// The level object "Theme<T>_Level<N>" of `data`, inactive; its traffic spawner copies
// `trafficTemplates`.
engine::GameObject& levelObject(
    engine::Engine& e, const InGameAssets& a, const content::LevelData& data, const LevelAssets& la,
    const std::vector<engine::Ref<engine::GameObject>>& trafficTemplates);

}  // namespace scenes
