// The star display on a level icon of the level page: the stars last stored for its level number.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class LevelStars : public engine::Behaviour {
  ENGINE_COMPONENT(LevelStars)
 public:
  int levelNumber = 1;  // 1 to 15
  engine::Ref<engine::Image> star1;
  engine::Ref<engine::Image> star2;
  engine::Ref<engine::Image> star3;
  std::string yellowStar;  // sprite of an earned star
  float time = 0;          // seconds between two stars
  std::string levelStarsString;
  std::string tempChar;
  ENGINE_REFS(star1, star2, star3)

  engine::Routine ShowStars(float waittime);

 protected:
  void start() override;
};
