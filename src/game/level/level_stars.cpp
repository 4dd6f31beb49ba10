/*
 * Lights a level icon's stars one after another from the stored star string, provided the level is
 * unlocked. start() launches the ShowStars routine, which reads the string after a short wait,
 * takes the count at this level's position and pauses `time` seconds between stars.
 */
#include "game/level/level_stars.h"

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"

namespace {

constexpr float kFirstWait = 0.05f;

void light(const engine::Ref<engine::Image>& star, const std::string& sprite) {
  if (engine::Image* image = star.get()) image->sprite = sprite;
}

}  // namespace

void LevelStars::start() {
  if (StaticVariables::LevelsUnlocked() >= levelNumber) startRoutine(ShowStars(kFirstWait));
}

engine::Routine LevelStars::ShowStars(float waittime) {
  co_await engine::seconds(waittime);
  levelStarsString = StaticVariables::LevelStars();
  tempChar = levelStarsString;
  // Level numbers count from 1 and string positions from 0: level 3 reads position 2, so the
  // string must hold at least three characters.
  const int position = levelNumber - 1;
  if (position < 0 || static_cast<std::size_t>(position) >= tempChar.size()) {
    engine().log().error("LevelStars: level num::" + std::to_string(levelNumber) +
                         " has no place in the star string; no stars shown");
    co_return;
  }
  const int stars = StaticVariables::starsAt(tempChar, position);
  if (stars < 1) co_return;
  light(star1, yellowStar);
  if (stars == 1) co_return;
  co_await engine::seconds(time);
  light(star2, yellowStar);
  if (stars == 2) co_return;
  co_await engine::seconds(time);
  light(star3, yellowStar);
}
