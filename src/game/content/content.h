// Every content file of the game, loaded and cross-checked in one call.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/content/cargo_data.h"
#include "game/content/data_file.h"
#include "game/content/level_data.h"
#include "game/content/theme_data.h"
#include "game/content/truck_data.h"

namespace content {

struct GameContent {
  std::vector<ThemeLook> themes;  // index = theme - 1
  // [theme - 1]: the levels that loaded, in level order (a rejected level leaves a gap).
  std::array<std::vector<LevelData>, kThemeCount> levels;
  // The levels that did not load, each with the reason ("file:line: reason").
  struct LevelFault {
    int theme = 0, number = 0;  // number 0: the whole file
    std::string error;
  };
  std::vector<LevelFault> levelFaults;
  std::vector<TruckSheet> trucks;  // index = truck index
  std::vector<CargoSet> cargoSets;
  std::vector<TrafficCarSheet> trafficCars;

  // Null when out of range or when that level did not load.
  const LevelData* level(int theme, int number) const;
  // Why level `number` of `theme` did not load; empty when it did (or is out of range).
  std::string levelFault(int theme, int number) const;
  const ThemeLook* theme(int number) const;
  const TruckSheet* truck(int index) const;
};

// The level with the most traffic (the longer road among equals): what benchmarks measure.
struct LevelRef {
  int theme = 0, number = 0;
};
LevelRef busiestLevel(const GameContent& content);

// Reads assetsDir/themes.cfg, levels/theme1..4.lvl, trucks.cfg, cargo.cfg and traffic.cfg.
// Cross-file rule: every cargo item fits the bed of every truck (any set can ride on any truck).
// A rejected level is kept out (listed in levelFaults) and the rest load; any other rejected
// file rejects the content.
Result<GameContent> loadContent(const std::string& assetsDir);

// The cross-file checks alone, for content assembled in memory.
bool checkCargoFitsTrucks(DataReader& cargoFile, const std::vector<CargoSet>& sets,
                          const std::vector<TruckSheet>& trucks);

}  // namespace content
