/*
 * Stores the result of a finished attempt first and shows it afterwards. Within start() the stars
 * and score are worked out, written to the saved progress and kept in fields. A timed chain then
 * presents those fields: the star routine reveals the images, AssignLevelStars schedules the
 * figures, and SetLevelScore writes them. The buttons work independently of that chain and leave
 * through the shared level-end helpers.
 */
#include "game/level/level_complete.h"

#include <algorithm>
#include <climits>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_end_pages.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/save_warning.h"
#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace {

using SV = StaticVariables;

constexpr float kStarTween = 0.5f;
constexpr float kStarStep = 0.3f;
constexpr float kOneStarPause = 0.15f;
constexpr float kBeforeStoring = 0.15f;
constexpr float kScoreDelay = 0.1f;
constexpr int kBonusPerLevel = 150;
constexpr int kTimeBonusPerStarLevel = 50;

void setText(const engine::Ref<engine::Text>& text, int value) {
  if (engine::Text* t = text.get()) t->text = std::to_string(value);
}

// Products of scene numbers, held to the int range.
int product(int a, int b) {
  // Widened before multiplying, so the product itself cannot overflow: 100000 * 50000 gives
  // 5000000000, which is then held to 2147483647.
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(std::clamp<long long>(p, INT_MIN, INT_MAX));
}

}  // namespace

// The higher threshold is tested first. With star1Time 60 and star2Time 30, 60 seconds left earn
// three stars, 45 earn two and 10 earn one.
int LevelComplete::StarsFor(float remaining, int star1Time, int star2Time) {
  if (remaining >= static_cast<float>(star1Time)) return 3;
  if (remaining >= static_cast<float>(star2Time)) return 2;
  return 1;
}

void LevelComplete::onCreated() {
  instance = this;
}

void LevelComplete::start() {
  // Started before StoreOutcome has set scored_ and starsCount; the routine reads them only after
  // its first wait, so that wait must stay ahead of the reads.
  startRoutine(SetStarsForLevel(0));
  level_end::showCoinBalance(totalCoinsText);  // the balance before this level's score
  // Must run before StoreOutcome, whose unlock can change these strings. Only tempChar_theme is
  // read again afterwards, so themeLevelsPrefs keeps the earlier state.
  readThemeStrings();
  StoreOutcome();
  // The characters as the unlock left them.
  for (int t = 1; t <= SV::kThemes; ++t)
    tempChar_theme[static_cast<std::size_t>(t - 1)] = SV::themeProgress(t);
  level_end::offerInterstitial();
}

void LevelComplete::StoreOutcome() {
  const IngameUIHandler* hud = IngameUIHandler::instance.get();
  const GameController* game = GameController::instance.get();
  const LevelDetails* details = game ? game->myLevelDetails.get() : nullptr;
  scored_ = hud && details;
  if (scored_) {
    starsCount = StarsFor(hud->totalTime, details->star1_Time, details->star2_Time);
    const int level = SV::currentLevelNumber;
    levelScore = details->levelReward;
    // For level 4 with three stars and a reward of 500: bonus 4 * 150 = 600, time bonus 3 * 4 * 50
    // = 600, total 1700.
    levelBonus = product(level, kBonusPerLevel);
    levelTimeBonus = product(product(starsCount, level), kTimeBonusPerStarLevel);
    totalScore = SV::addSaturated(SV::addSaturated(levelScore, levelBonus), levelTimeBonus);
    doubleScore = totalScore;
  } else {
    engine().log().error("LevelComplete: no HUD or level to take the stars from");
  }
  // Cleared here because the write below returns before RecordStars when there is nothing to
  // score.
  starsStored_ = false;
  // All of it in one write: a game killed on this page keeps the whole outcome or none of it.
  const bool saved = SV::InOneWrite([&] {
    // Ahead of the scored_ check, so the next level opens even when no stars or coins can be
    // given.
    SV::UnlockNextLevel();
    if (!scored_) return;
    starsStored_ = SV::RecordStars(starsCount);  // a string without the level's place: logged
    SV::AddCoins(totalScore);
  });
  levelStarsString = SV::LevelStars();
  // The store has logged why (a disk that filled up mid-level); the player hears it here.
  if (!saved) ToastMessage::ShowToast(SaveWarning::kMessage);
  // Set whether or not the write succeeded: it marks that this step has run.
  outcomeStored_ = true;
}

void LevelComplete::readThemeStrings() {
  for (int t = 1; t <= SV::kThemes; ++t) {
    const auto i = static_cast<std::size_t>(t - 1);
    tempChar_theme[i] = themeLevelsPrefs[i] = SV::themeProgress(t);
  }
}

// The tweens run from the given values to the star's own, so a fromScale of 0 grows it from
// nothing. A missing star is only logged, and the caller's sequence goes on.
void LevelComplete::revealStar(std::size_t index, float fromScale, bool spin) {
  engine::GameObject* star = index < stars.size() ? stars[index].get() : nullptr;
  if (!star) {
    engine().log().error("LevelComplete: star " + std::to_string(index) +
                         " is missing on the page; it is not shown");
    return;
  }
  star->setActive(true);
  tween::scaleFrom(*star, {{"x", fromScale},
                           {"y", fromScale},
                           {"time", kStarTween},
                           {"easetype", tween::Ease::spring}});
  if (spin)
    tween::rotateFrom(*star, {{"z", 180}, {"time", kStarTween}, {"easetype", tween::Ease::spring}});
}

// Steps are shorter than the star tween, so neighbouring stars overlap. Three stars start at 0,
// 0.3 and 0.6 s, and the score follows at about 1.15 s (0.9 + 0.15 + 0.1). An unscored page ends
// here and never reaches SetLevelScore.
engine::Routine LevelComplete::SetStarsForLevel(float waittime) {
  co_await engine::seconds(waittime);
  if (!scored_) co_return;
  if (starsCount == 3) {
    for (std::size_t i = 0; i < 3; ++i) {
      revealStar(i, 0, true);
      co_await engine::seconds(kStarStep);
    }
  } else if (starsCount == 2) {
    for (std::size_t i = 0; i < 2; ++i) {
      revealStar(i, 1, false);
      co_await engine::seconds(kStarStep);
    }
  } else {
    revealStar(0, 1, false);
    co_await engine::seconds(kOneStarPause);
  }
  co_await engine::seconds(kBeforeStoring);
  AssignLevelStars();
}

// The stars and the score were stored when the page opened; these steps show them in their time.
void LevelComplete::AssignLevelStars() {
  if (starsStored_) engine().log().info("gameenums levelstars::" + levelStarsString);
  invoke(&LevelComplete::SetLevelScore, kScoreDelay);
}

void LevelComplete::SetLevelScore() {
  setText(scoreText, levelScore);
  setText(bonusText, levelBonus);
  setText(timeBonusText, levelTimeBonus);
  setText(totalLevelScoreText, totalScore);
  setText(doubleScoreText, doubleScore);
  // Replaces the balance start() showed, now with this level's score in it.
  setText(totalCoinsText, SV::TotalCoins());
  if (GameConfigs* configs = GameConfigs::instance.get())
    configs->RunActions(PageType::levelcomplete, SV::LevelsUnlocked(), SV::TotalCoins());
}

void LevelComplete::GetDoubleScoreCallback() {
  // A separate addition from the one in StoreOutcome; on an unscored page totalScore is still 0.
  StaticVariables::AddCoins(totalScore);
  setText(totalCoinsText, SV::TotalCoins());
}

void LevelComplete::OnButtonClick(std::string btnName) {
  if (btnName == "NextBtn") {
    // Kept in the session state, so it outlasts this page; otherwise NextBtn and HomeBtn leave the
    // same way.
    fromLevelComplete = true;
    invoke(&LevelComplete::LoadMenuWithDelay, level_end::kButtonDelay);
  } else if (btnName == "RetryBtn") {
    invoke(&LevelComplete::LoadIngameWithDelay, level_end::kButtonDelay);
  } else if (btnName == "HomeBtn") {
    invoke(&LevelComplete::LoadMenuWithDelay, level_end::kButtonDelay);
  }
}

void LevelComplete::LoadIngameWithDelay() {
  level_end::loadLevelAgain(engine());
}

void LevelComplete::LoadMenuWithDelay() {
  level_end::loadMenu(engine());
}
