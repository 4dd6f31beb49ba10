// The level page: the five level icons of the current theme, drawn open or locked from the
// theme's progress string, popping in one after another. A tap on an open icon records the
// level and opens the garage.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/progress/static_variables.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class LevelSelectionHandler : public engine::Behaviour {
  ENGINE_COMPONENT(LevelSelectionHandler)
 public:
  using IconList = std::vector<engine::Ref<engine::GameObject>>;
  static inline engine::Ref<LevelSelectionHandler> Instance;

  std::vector<engine::Ref<engine::GameObject>> allThemeLevelsObj;  // icon group of theme t at t - 1
  std::array<IconList, StaticVariables::kThemes> themeIcons;       // icons of theme t at t - 1
  std::string unlockedSpr = "level_open";
  std::string lockedSpr = "level_locked";
  engine::Ref<engine::GameObject> upgradePage;
  int themeNum = 0;
  std::array<std::string, StaticVariables::kThemes> themeLevelPrefs;  // copies taken on opening

  // The scene contract's names for the icon arrays.
  IconList& theme_1_allLevelsObj() { return themeIcons[0]; }
  IconList& theme_2_allLevelsObj() { return themeIcons[1]; }
  IconList& theme_3_allLevelsObj() { return themeIcons[2]; }
  IconList& theme_4_allLevelsObj() { return themeIcons[3]; }

  void LevelLockCheck();
  // Bound to the icons with their level number (1 to 5).
  void LevelIconClicked(int lvlNum);

  void remapRefs(const engine::RefRemap& remap) override;

 protected:
  void onEnabled() override;
};
