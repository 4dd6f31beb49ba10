// The driving scene's bootstrap: turns the session's theme and level into a playable level (the
// level object, the theme environment, fog and sky) and places the truck chosen for it (see
// StaticVariables::drivenTruck) at the level's spawn point. Every other behaviour reaches the
// running level through `instance`.
#pragma once

#include <array>
#include <vector>

#include "game/level/level_details.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

class GameController : public engine::Behaviour {
  ENGINE_COMPONENT(GameController)
 public:
  static inline engine::Ref<GameController> instance;

  std::vector<engine::Ref<engine::GameObject>> myVehicles;  // truck templates by truck index
  // Level objects of each theme, inactive in the scene; index = level number - 1.
  using LevelList = std::vector<engine::Ref<engine::GameObject>>;
  std::array<LevelList, 4> themeLevels;  // index t - 1 holds theme t
  // Theme `theme`'s list; null outside 1 to 4.
  LevelList* levelsOf(int theme) {
    return theme >= 1 && theme <= 4 ? &themeLevels[static_cast<std::size_t>(theme - 1)] : nullptr;
  }
  LevelList& theme_1_Levels() { return themeLevels[0]; }
  LevelList& theme_2_Levels() { return themeLevels[1]; }
  LevelList& theme_3_Levels() { return themeLevels[2]; }
  LevelList& theme_4_Levels() { return themeLevels[3]; }
  bool isTesting = false;  // take currentLevelObj as the scene set it
  engine::Ref<engine::GameObject> currentLevelObj;

  // Set at run time.
  engine::Ref<engine::GameObject> playerVehicle;
  engine::Ref<LevelDetails> myLevelDetails;
  engine::Ref<engine::GameObject> myTheme;  // carries the level's ambient audio source

  void LoadLevels();
  void EnableTheme();
  void LoadPlayerVehicle();

 protected:
  void onCreated() override;
  void start() override;

 private:
  void error(const std::string& line) const;
};
