// The look of each of the four themes: fog, sky, ground and road colours, scenery, ambient clip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/content/data_file.h"
#include "platform/core/math.h"

namespace content {

inline constexpr int kThemeCount = 4;

enum class SceneryKind { Tree, Cactus, Building, PineTree, Rock, Bush };

struct SceneryRule {
  SceneryKind kind = SceneryKind::Tree;
  float density = 0;  // props per 100 m of road, both sides together
  float scale = 1;    // size multiplier
};

struct ThemeLook {
  int index = 0;  // theme number, 1..4
  std::string name;
  engine::Color theme_SkyColor;  // fog colour (fog runs 0..350 m)
  std::string skybox;            // sky material name
  engine::Color skyTop, skyHorizon;
  engine::Color groundColor, roadColor, lineColor, kerbColor, shoulderColor;
  float terrainRelief = 0;  // metres of gentle height variation away from the road
  // Paved shoulders: a pavement of slabs at kerb height in this colour (alpha 0: none, the
  // shoulder slopes away in shoulderColor).
  engine::Color pavementColor{0, 0, 0, 0};
  float streetLampSpacing = 0;  // metres between lamps along each pavement; 0: no lamps
  std::vector<SceneryRule> scenery;
  std::string ambientClip;  // "ambient_1".."ambient_4"
};

// Parses themes.cfg: `theme N "Name"` records for themes 1..4, each exactly once.
Result<std::vector<ThemeLook>> parseThemes(std::string_view text, const std::string& fileName);
Result<std::vector<ThemeLook>> loadThemes(const std::string& path);

}  // namespace content
