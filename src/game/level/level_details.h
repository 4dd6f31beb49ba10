// The settings of one level, on its level object (all set by the scene builder).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

class LevelDetails : public engine::Behaviour {
  ENGINE_COMPONENT(LevelDetails)
 public:
  static inline engine::Ref<LevelDetails> instance;

  engine::Ref<engine::GameObject> levelTheme;  // template of the theme environment
  engine::Color theme_SkyColor;                // fog colour
  std::string theme_skybox;                    // sky material
  bool isSnowTheme = false;
  bool offroadHillMountain = false;  // the driving camera sees only 200 units far
  bool isOffroadLevel = false;       // the car controller's rock check is on
  float levelTime = 0;               // seconds allowed
  int levelReward = 0;
  engine::Ref<engine::GameObject> playerSpawnPos;
  int star1_Time = 0;  // remaining seconds at or above which the level earns three stars
  int star2_Time = 0;  // ... two stars; below it one
  ENGINE_REFS(levelTheme, playerSpawnPos)

 protected:
  void onCreated() override;
};
