// The level-complete page: opens the next level, earns stars from the remaining time, works out
// the score and stores all of it (unlock, completion count, stars and the route's record, coins) in
// one write the moment it opens; then shows the stars one by one and the score, and reports the
// page.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/progress/static_variables.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class LevelComplete : public engine::Behaviour {
  ENGINE_COMPONENT(LevelComplete)
 public:
  static inline engine::Ref<LevelComplete> instance;
  // Set by "NextBtn": the menu then opens on its theme page.
  static inline bool& fromLevelComplete = StaticVariables::session.fromLevelComplete;

  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> bonusText;
  engine::Ref<engine::Text> timeBonusText;
  engine::Ref<engine::Text> totalLevelScoreText;
  engine::Ref<engine::Text> doubleScoreText;
  std::vector<engine::Ref<engine::GameObject>> stars;  // three images, inactive until revealed
  engine::Ref<engine::Text> totalCoinsText;
  ENGINE_REFS(scoreText, bonusText, timeBonusText, totalLevelScoreText, doubleScoreText, stars,
              totalCoinsText)

  // The theme progress strings as the page found them, and their characters after the unlock.
  // Index t - 1 holds theme t.
  std::array<std::string, StaticVariables::kThemes> themeLevelsPrefs;
  std::array<std::string, StaticVariables::kThemes> tempChar_theme;
  static inline std::string levelStarsString;
  int starsCount = 0;
  int levelScore = 0;
  int levelBonus = 0;
  int levelTimeBonus = 0;
  int totalScore = 0;
  int doubleScore = 0;

  void OnButtonClick(std::string btnName);
  // Adds the total score to the coins once more (a scene binding may call it).
  void GetDoubleScoreCallback();
  void LoadIngameWithDelay();
  void LoadMenuWithDelay();
  // Works out the stars and the score and stores the whole outcome in one write.
  void StoreOutcome();
  void SetLevelScore();
  void AssignLevelStars();
  engine::Routine SetStarsForLevel(float waittime);

  // Stars for a remaining time: 3 at or above star1, 2 at or above star2, otherwise 1.
  static int StarsFor(float remaining, int star1Time, int star2Time);
  // The page has stored its outcome (it does so in the frame it starts).
  bool outcomeStored() const { return outcomeStored_; }

 protected:
  void onCreated() override;
  void start() override;

 private:
  void readThemeStrings();
  void revealStar(std::size_t index, float fromScale, bool spin);
  bool scored_ = false;  // the HUD and the level were there to take the stars and score from
  bool starsStored_ = false;
  bool outcomeStored_ = false;
};
