// The driving scene's bootstrap: turns the session's theme and level into a playable level (the
// level object, the theme environment, fog and sky) and places the truck bought last at the
// level's spawn point. Every other behaviour reaches the running level through `instance`.
#pragma once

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
  std::vector<engine::Ref<engine::GameObject>> theme_1_Levels;
  std::vector<engine::Ref<engine::GameObject>> theme_2_Levels;
  std::vector<engine::Ref<engine::GameObject>> theme_3_Levels;
  std::vector<engine::Ref<engine::GameObject>> theme_4_Levels;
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
