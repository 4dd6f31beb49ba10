/*
 * Checks how a level icon lights its stars from two stored values: the star string, which holds
 * one character per level, and the number of completed levels. Each test writes the stored values
 * first, then builds icons and lets scene time pass, because the stars turn yellow one by one. The
 * result is read back as text such as "**.", one character per star image.
 */
#include "game/level/level_stars.h"

#include <gtest/gtest.h>

#include "game/progress/static_variables.h"
#include "support/level_scene.h"

namespace {

using SV = StaticVariables;

// A level page's icons with their star images; stars earned show the yellow sprite one after
// another, `time` apart.
struct Icons {
  test::LevelScene scene;  // only for its engine and store; the level is not started
  std::vector<LevelStars*> icons;

  void build(std::initializer_list<int> levels) {
    scene.engine.batch([&] {
      for (int level : levels) {
        engine::GameObject& icon = scene.engine.createObject("Level" + std::to_string(level));
        auto& stars = icon.addComponent<LevelStars>();
        stars.levelNumber = level;
        stars.yellowStar = "star_full";
        stars.time = 0.2f;
        stars.star1 = &scene.engine.createObject("Star1", &icon).addComponent<engine::Image>();
        stars.star2 = &scene.engine.createObject("Star2", &icon).addComponent<engine::Image>();
        stars.star3 = &scene.engine.createObject("Star3", &icon).addComponent<engine::Image>();
        icons.push_back(&stars);
      }
    });
  }
  std::string lit(std::size_t i) const {
    std::string out;
    for (auto* star : {&icons[i]->star1, &icons[i]->star2, &icons[i]->star3})
      out += (*star)->sprite == "star_full" ? '*' : '.';
    return out;
  }
};

TEST(LevelStarsTest, IconsShowTheStoredStarsOneAfterAnother) {
  Icons page;
  SV::LevelStars("3210x1000000000");
  SV::LevelsUnlocked(5);
  page.build({1, 2, 3, 4, 5, 6});
  page.scene.frames(1);  // start: the routine waits 0.05 s
  EXPECT_EQ(page.lit(0), "...");
  page.scene.run(0.1f);
  EXPECT_EQ(page.lit(0), "*..");
  EXPECT_EQ(page.lit(1), "*..");
  EXPECT_EQ(page.lit(2), "*..");
  page.scene.run(0.2f);
  EXPECT_EQ(page.lit(0), "**.");
  EXPECT_EQ(page.lit(1), "**.");
  page.scene.run(0.2f);
  // Level 4 has '0' and level 5 the unreadable 'x', so both stay dark. Level 6 has '1' in the
  // string, but five completions are stored, and that keeps it dark too.
  const char* expected[] = {"***", "**.", "*..", "...", "...", "..."};
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(page.lit(i), expected[i]) << "level " << i + 1;
}

TEST(LevelStarsTest, ReplayingWithFewerStarsLowersTheIcon) {
  Icons page;
  // Level 2 is the second character: it starts as 3 and RecordStars(1) replaces it before the icon
  // is built, so one star lights.
  SV::LevelStars("130000000000000");
  SV::LevelsUnlocked(2);
  SV::currentLevelNumber = 2;
  SV::RecordStars(1);
  page.build({2});
  page.scene.run(1);
  EXPECT_EQ(page.lit(0), "*..");
}

TEST(LevelStarsTest, LockedOrMisplacedLevelsShowNothing) {
  Icons page;
  SV::LevelStars("333");
  SV::LevelsUnlocked(20);
  // The string covers levels 1 to 3, so 4 and 16 lie past its end and 0 lies before its start.
  page.build({0, 4, 16});
  page.scene.run(1);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(page.lit(i), "...");
  EXPECT_TRUE(page.scene.engine.log().contains("LevelStars: level num::16 has no place"));
  EXPECT_TRUE(page.scene.engine.log().contains("LevelStars: level num::4 has no place"));

  // Fewer completions than the icon's number: no stars, whatever the string holds.
  Icons locked;
  SV::LevelStars("333333333333333");
  SV::LevelsUnlocked(2);
  locked.build({2, 3});
  locked.scene.run(1);
  EXPECT_EQ(locked.lit(0), "***");
  EXPECT_EQ(locked.lit(1), "...");
}

}  // namespace
