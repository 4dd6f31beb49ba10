/*
 * Checks the two pages that end a level: what a win stores, what the page then shows and when, and
 * where the buttons lead. The win tests go through a helper that plays a real level scene up to
 * the frame the complete page starts, so stored values can be compared with texts that still lag
 * behind them. Progress, stars and coins live in static variables, which tests set before playing
 * and read back afterwards. Timed steps are checked just before and just after the moment they are
 * due.
 */
#include "game/level/level_complete.h"

#include <gtest/gtest.h>

#include <string>

#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_fail.h"
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/remote_ads/rewarded_ads.h"
#include "game/remote_ads/xml_reader.h"
#include "platform/storage/prefs.h"
#include "support/level_scene.h"
#include "support/small_disk.h"

namespace {

using SV = StaticVariables;
using engine::GameObject;

TEST(LevelCompleteTest, StarsFollowTheRemainingTime) {
  // Both thresholds are inclusive: exactly 60 gives three stars and 59.9 gives two. A clock at or
  // below zero still earns one star, so a finished level never scores none.
  struct Case {
    float remaining;
    int stars;
  };
  // Thresholds 60 (three stars) and 30 (two stars).
  for (const Case c : {Case{75, 3}, Case{60, 3}, Case{59.9f, 2}, Case{30, 2}, Case{29, 1},
                       Case{0, 1}, Case{-2.5f, 1}})
    EXPECT_EQ(LevelComplete::StarsFor(c.remaining, 60, 30), c.stars) << c.remaining;
}

// The level-complete page of a level won with `remaining` seconds on the clock.
struct Won {
  test::LevelScene scene;
  explicit Won(int reward = 200, test::LevelSceneOptions o = {})
      : scene(withReward(std::move(o), reward)) {}
  static test::LevelSceneOptions withReward(test::LevelSceneOptions o, int reward) {
    // Overwrites any level hook already in the options, so a caller's own hook would be lost. The
    // reward is captured by value because the hook outlives this call.
    o.level = [reward](LevelDetails& d, int, int) { d.levelReward = reward; };
    return o;
  }
  // Plays up to the frame the page starts (the one after the HUD shows it).
  void play(int theme, int level, float remaining) {
    // The level is chosen before the scene starts, and the clock is overwritten only after the win
    // is announced, so the seconds passed in are what the page scores.
    StaticVariables::selectLevel(theme, level);
    scene.start();
    scene.frames(2);
    scene.acceptBriefing();
    scene.run(0.5f);
    scene.hud().LoadLevelComplete();
    scene.hud().totalTime = remaining;  // the countdown has stopped
    // The page must still be closed 4.95 s after the win is announced; from there single frames
    // find the exact one that opens it, so callers can time the page's steps from its opening.
    scene.run(4.95f);
    EXPECT_FALSE(page());
    while (!page())
      scene.frames(1);
    scene.frames(1);
  }
  bool page() { return scene.active("IngameCanvas/LevelComplete"); }
  LevelComplete& lc() { return *LevelComplete::instance; }
  std::string text(const std::string& name) {
    return scene.text("IngameCanvas/LevelComplete/Panel/" + name);
  }
  // Counts each star's own active flag, not whether it is visible, so a panel that is still hidden
  // does not lower the count.
  int starsShown() {
    int n = 0;
    for (auto& s : lc().stars)
      n += s->activeSelf() ? 1 : 0;
    return n;
  }
};

struct ScoreCase {
  int theme, level;
  float remaining;
  int reward;
  int stars;
  const char* before;  // the theme's progress string
  const char* after;
  int completions;  // added to LevelsUnlocked
  int score;        // reward + 150 per level + 50 per star and level
  float shownAt;    // seconds after the page opens that the stars are all shown
};

class Scoring : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(Scoring, UnlocksStoresStarsAndAddsTheScore) {
  const ScoreCase c = GetParam();
  Won won(c.reward);
  SV::themeProgress(c.theme, c.before);
  // Non-zero starting values tell adding from overwriting: a 400-point win must leave 1400 coins,
  // not 400. The filled star string likewise shows that no other level's place changes.
  SV::TotalCoins(1000);
  SV::LevelsUnlocked(4);
  SV::LevelStars("333333333333333");
  won.play(c.theme, c.level, c.remaining);

  // The whole outcome is stored as the page opens; the balance shows what it was.
  std::string expected = "333333333333333";
  // The place depends on the level number alone, not the theme: level 3 of theme 3 won with two
  // stars changes index 2, giving "332333333333333".
  expected[static_cast<std::size_t>(c.level - 1)] = static_cast<char>('0' + c.stars);
  // Finishing level n sets the character at index n, which belongs to the next level: level 3
  // turns "11100" into "11110". Level 5 has no index 5 in a five-character string, so the string
  // stays as it was and the completion count does not grow.
  EXPECT_EQ(SV::themeProgress(c.theme), c.after);
  EXPECT_EQ(SV::LevelsUnlocked(), 4 + c.completions);
  EXPECT_EQ(SV::LevelStars(), expected);
  EXPECT_EQ(SV::starsAt(SV::ThemeStars(c.theme), c.level - 1), c.stars)
      << "the route card's record holds the level's stars too";
  EXPECT_EQ(SV::TotalCoins(), 1000 + c.score);
  const LevelComplete& lc = won.lc();
  EXPECT_TRUE(lc.outcomeStored());
  EXPECT_EQ(lc.themeLevelsPrefs[static_cast<std::size_t>(c.theme - 1)], c.before);
  EXPECT_EQ(lc.tempChar_theme[static_cast<std::size_t>(c.theme - 1)], c.after);
  // Shown by the page (its panel is still hidden for the entrance).
  EXPECT_TRUE(won.scene.engine.findIncludingInactive("IngameCanvas/LevelComplete/Panel/CoinsPanel")
                  ->activeSelf());
  // The stored balance already includes the score here, while the text keeps the old amount until
  // the score is shown.
  EXPECT_EQ(won.text("CoinsPanel/TotalCoinsText"), "1000");

  // The page shows the stars, then the score, in their own time.
  won.scene.run(c.shownAt - 0.05f);
  EXPECT_FALSE(won.scene.engine.log().contains("gameenums levelstars::"));
  won.scene.run(0.1f);
  EXPECT_EQ(won.lc().starsCount, c.stars);
  EXPECT_EQ(won.starsShown(), c.stars);
  EXPECT_TRUE(won.scene.engine.log().contains("gameenums levelstars::" + expected));
  EXPECT_EQ(won.text("CoinsPanel/TotalCoinsText"), "1000") << "the score shows 0.1 s later";
  EXPECT_EQ(won.text("Scores/ScoreText"), "0");

  won.scene.run(0.1f);
  EXPECT_EQ(won.text("CoinsPanel/TotalCoinsText"), std::to_string(1000 + c.score));
  EXPECT_EQ(won.text("Scores/ScoreText"), std::to_string(c.reward));
  EXPECT_EQ(won.text("Scores/BonusText"), std::to_string(150 * c.level));
  EXPECT_EQ(won.text("Scores/TimeBonusText"), std::to_string(50 * c.stars * c.level));
  EXPECT_EQ(won.text("Scores/TotalScoreText"), std::to_string(c.score));
  EXPECT_EQ(won.text("DoubleScoreBtn/DoubleScoreText"), std::to_string(c.score));
  EXPECT_EQ(won.lc().doubleScore, c.score);

  // Coins are added once per attempt.
  won.scene.run(3);
  EXPECT_EQ(SV::TotalCoins(), 1000 + c.score);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Scoring,
    ::testing::Values(
        // Level 1, one star, reward 200: 200 + 150 + 50.
        ScoreCase{1, 1, 12, 200, 1, "10000", "11000", 1, 400, 0.3f},
        // Level 3, two stars, reward 400: 400 + 450 + 300.
        ScoreCase{3, 3, 30, 400, 2, "11100", "11110", 1, 1150, 0.75f},
        // Level 2 replayed with three stars: the character is set again and counted again.
        ScoreCase{2, 2, 60, 100, 3, "11100", "11100", 1, 700, 1.05f},
        // The last level of a theme opens nothing.
        ScoreCase{4, 5, -3, 250, 1, "11111", "11111", 0, 1250, 0.3f}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) {
      // Builds names such as Level1_1Stars1; GoogleTest accepts only letters, digits and
      // underscores here, and each name must be unique in the suite.
      const ScoreCase& c = info.param;
      return "Level" + std::to_string(c.theme) + "_" + std::to_string(c.level) + "Stars" +
             std::to_string(c.stars);
    });

TEST(LevelCompleteTest, ThreeStarsSpinAndGrowInTwoJustAppear) {
  // 70 s earns three stars and takes the animated path; 40 s earns two, which must be at full size
  // as soon as they appear.
  for (const float remaining : {70.0f, 40.0f}) {
    Won won;
    won.play(1, 1, remaining);
    won.scene.frames(1);
    GameObject& first = *won.lc().stars[0];
    EXPECT_TRUE(first.activeSelf());
    if (remaining >= 60) {
      EXPECT_LT(first.transform().localScale().x, 0.2f) << "grows in from nothing";
      EXPECT_GT(first.transform().localEulerAngles().z, 90.0f) << "turns in from 180 degrees";
    } else {
      EXPECT_EQ(first.transform().localScale(), engine::Vec3::one());
    }
    won.scene.run(1.5f);
    for (auto& star : won.lc().stars) {
      // With two stars the third stays inactive, and its scale and rotation are not checked.
      if (!star->activeSelf()) continue;
      EXPECT_EQ(star->transform().localScale(), engine::Vec3::one());
      EXPECT_NEAR(engine::angleBetween(star->transform().localRotation(), engine::Quat()), 0,
                  0.01f);
    }
  }
}

TEST(LevelCompleteTest, AStarStringWithoutThePlaceOfTheLevelIsLeftAlone) {
  Won won;
  // Two characters cover levels 1 and 2 only; level 3 needs index 2, which is past the end.
  SV::LevelStars("00");
  won.play(1, 3, 50);
  won.scene.run(1.5f);
  EXPECT_EQ(SV::LevelStars(), "00");
  EXPECT_TRUE(won.scene.engine.log().contains("level num::3 has no place in the star string"));
  // 50 s left gives two stars, so the time bonus is 50 * 2 * 3 = 300, on top of 150 * 3 = 450 and
  // the reward of 200.
  EXPECT_EQ(SV::TotalCoins(), 200 + 450 + 300) << "the score still counts";
}

// A disk that fills up mid-level: the outcome cannot be saved, and the page says so.
TEST(LevelCompleteTest, AnOutcomeTheDiskCannotTakeIsToldOnThePage) {
  test::SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  // Declared before the scene so that it is destroyed after it: the engine is handed a raw pointer
  // to this store. It can only be opened later, because opening needs the scene's log.
  std::unique_ptr<engine::PreferenceStore> store;
  Won won;
  store = engine::PreferenceStore::open(disk / "prefs.sqlite", won.scene.engine.log());
  ASSERT_TRUE(store->persistent());
  won.scene.engine.setPrefs(store.get());
  SV::bindStore(store.get());
  // Filled only after the store has opened as persistent, so it is the saving of the outcome that
  // fails and not the opening.
  disk.fill();
  won.play(1, 1, 50);
  EXPECT_EQ(won.scene.text("IngameCanvas/ToastBox/Message"),
            "Your progress cannot be saved this time");
  EXPECT_TRUE(won.scene.engine.log().contains("could not save several values together"));
  EXPECT_EQ(SV::TotalCoins(), won.lc().totalScore) << "the outcome holds for the session";
  // The static binding outlives this test, so it is cleared before the store it points to is
  // destroyed.
  SV::bindStore(nullptr);
}

TEST(LevelCompleteTest, DoubleScoreAddsTheTotalOnceMore) {
  Won won(300);
  won.play(1, 2, 10);
  won.scene.run(1);
  const int total = won.lc().totalScore;
  // Reward 300, plus 150 * 2 for level 2, plus 50 * 1 * 2 for one star, makes 700.
  ASSERT_EQ(total, 300 + 300 + 100);
  // Calling the callback directly pays a second 700 but does not use up the video's reward: the
  // first video still brings the coins to 2100, and only the second video pays nothing.
  won.lc().GetDoubleScoreCallback();
  EXPECT_EQ(SV::TotalCoins(), 2 * total);
  EXPECT_EQ(won.text("CoinsPanel/TotalCoinsText"), std::to_string(2 * total));
  // The page's video button carries the same reward.
  ASSERT_EQ(RewardedAds::instance->rewardtype, RewardedAds::RewardType::lcDoubleScore);
  RewardedAds::instance->VideoCompleteSuccessEvent();
  EXPECT_EQ(SV::TotalCoins(), 3 * total);
  // Once per completion: the button goes, and another video's reward pays nothing.
  EXPECT_FALSE(RewardedAds::instance->gameObject().activeSelf());
  RewardedAds::instance->VideoCompleteSuccessEvent();
  EXPECT_EQ(SV::TotalCoins(), 3 * total);
}

// The ways out of both outcome pages, 0.35 s after the press.
TEST(LevelEndPagesTest, ButtonsLeadOnAfterAMoment) {
  struct Case {
    const char* page;
    const char* button;
    const char* scene;
    bool fromLevelComplete;
  };
  for (const Case c : {Case{"LevelComplete", "NextBtn", "MainMenu", true},
                       Case{"LevelComplete", "RetryBtn", "Loading", false},
                       Case{"LevelComplete", "HomeBtn", "MainMenu", false},
                       Case{"LevelFail", "RetryBtn", "Loading", false},
                       Case{"LevelFail", "HomeBtn", "MainMenu", false}}) {
    test::LevelScene scene;
    // A marker value: only the retry buttons may replace it, with the scene that Loading is to
    // open next. The home and next buttons must leave it alone.
    SV::_sSceneToLoad("Somewhere");
    scene.start();
    scene.frames(2);
    if (std::string(c.page) == "LevelComplete")
      scene.hud().LoadLC_Page();
    else
      scene.hud().LoadLevelFail();
    scene.run(0.2f);  // the panel's entrance shows it
    scene.click(std::string("IngameCanvas/") + c.page + "/Panel/" + c.button);
    // At 0.3 s the old scene must still be active and at 0.4 s the new one, which brackets the
    // 0.35 s delay.
    scene.run(0.3f);
    EXPECT_EQ(scene.engine.scenes().activeName(), "InGame") << c.page << " " << c.button;
    scene.run(0.1f);
    EXPECT_EQ(scene.engine.scenes().activeName(), c.scene) << c.page << " " << c.button;
    // The flag is static, and the Next case comes first and ends with it true, so the cases after
    // it also show that it does not stay set.
    EXPECT_EQ(LevelComplete::fromLevelComplete, c.fromLevelComplete) << c.button;
    EXPECT_EQ(SV::_sSceneToLoad(), std::string(c.scene) == "Loading" ? "InGame" : "Somewhere");
  }
}

TEST(LevelEndPagesTest, TheFailPageShowsTheBalanceUnchanged) {
  test::LevelScene scene;
  SV::TotalCoins(4321);
  scene.start();
  scene.frames(2);
  scene.hud().LoadLevelFail();
  scene.run(0.2f);  // the panel's entrance shows it
  EXPECT_TRUE(scene.active("IngameCanvas/LevelFail/Panel/CoinsPanel"));
  EXPECT_EQ(scene.text("IngameCanvas/LevelFail/Panel/CoinsPanel/TotalCoinsText"), "4321");
  // Well past the time in which the complete page would have added a score, so a late payment
  // would be noticed.
  scene.run(5);
  EXPECT_EQ(SV::TotalCoins(), 4321);
}

// The level-end interstitial needs both the network and the configuration's "AdsActive" 1; the
// ad-loading page then shows for a second.
TEST(LevelEndPagesTest, AdLoadingPageOnlyWithNetworkAndAdsOn) {
  struct Case {
    bool network;
    int showAds;
    bool complete;
  };
  // The value 2 is there to show that just 1 turns ads on, not any non-zero number.
  for (const Case c : {Case{true, 1, true}, Case{true, 1, false}, Case{false, 1, true},
                       Case{true, 0, false}, Case{true, 2, true}, Case{false, 0, false}}) {
    test::LevelSceneOptions o;
    o.world = [c](engine::Engine& e) {
      GameObject& configs = e.createObject("GameConfigs");
      auto& g = configs.addComponent<GameConfigs>();
      g.networkReachability = c.network
                                  ? GameConfigs::NetworkReachability::ReachableViaLocalAreaNetwork
                                  : GameConfigs::NetworkReachability::NotReachable;
      GameObject& page = e.createObject("AdLoadingPage", &configs);
      // Starts hidden, so finding it active later means that the end of the level opened it.
      page.setActive(false);
      g.adLoadingPage = page;
      configs.addComponent<XMLReader>().showAds = c.showAds;
    };
    test::LevelScene scene(o);
    scene.start();
    scene.frames(2);
    if (c.complete)
      scene.hud().LoadLC_Page();
    else
      scene.hud().LoadLevelFail();
    scene.frames(1);
    const bool wanted = c.network && c.showAds == 1;
    EXPECT_EQ(scene.active("GameConfigs/AdLoadingPage"), wanted)
        << c.network << " " << c.showAds << " " << c.complete;
    // Slightly over the one second the page stays up. Where it never opened, this check simply
    // holds as well.
    scene.run(1.05f);
    EXPECT_FALSE(scene.active("GameConfigs/AdLoadingPage"));
  }
}

}  // namespace
