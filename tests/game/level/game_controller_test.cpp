/*
 * Runs the level bootstrap in a scene built by test::LevelScene and checks which level,
 * surroundings and truck come out of it. The player's choice travels through StaticVariables: a
 * test writes theme, level and truck there, calls start(), lets a frame or two pass and then reads
 * the GameController, the render settings and the log. Option callbacks change level data or the
 * scene's objects beforehand, so they have to be filled in before the LevelScene is constructed.
 */
#include "game/level/game_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "game/level/ingame_ui_handler.h"
#include "game/progress/static_variables.h"
#include "platform/render/render_components.h"
#include "support/level_scene.h"

namespace {

using SV = StaticVariables;
using engine::GameObject;

// Counts by each level's own active flag, so an inactive parent would not hide a level left
// switched on. Entries are dereferenced unchecked: every slot of themeLevels has to be filled.
int activeLevels(const GameController& gc) {
  int n = 0;
  for (const auto& list : gc.themeLevels)
    for (auto& level : list)
      n += level->activeSelf() ? 1 : 0;
  return n;
}

struct EnvironmentCase {
  int theme, level;
  bool snow, hill;
};

class Bootstrap : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(Bootstrap, ActivatesTheChosenLevelAndBuildsItsEnvironment) {
  const EnvironmentCase c = GetParam();
  test::LevelSceneOptions options;
  // Only the chosen level gets the case's flags, so loading another level by mistake would show as
  // missing snow or the wrong far plane. The comma keeps both assignments under the one if.
  options.level = [&](LevelDetails& d, int t, int n) {
    if (t == c.theme && n == c.level) d.isSnowTheme = c.snow, d.offroadHillMountain = c.hill;
  };
  test::LevelScene scene(options);
  SV::selectLevel(c.theme, c.level);
  SV::LatestUpgradeUnlocked(3);
  scene.start();
  scene.frames(1);

  GameController& gc = scene.game();
  const std::string name = "Level" + std::to_string(c.theme) + "_" + std::to_string(c.level);
  ASSERT_NE(gc.currentLevelObj.get(), nullptr);
  EXPECT_EQ(gc.currentLevelObj->name(), name);
  EXPECT_TRUE(gc.currentLevelObj->activeSelf());
  EXPECT_EQ(activeLevels(gc), 1);
  // Compares addresses: the controller has to hold the component of the loaded level itself.
  EXPECT_EQ(gc.myLevelDetails.get(), gc.currentLevelObj->getComponent<LevelDetails>());

  const engine::RenderSettings& rs = scene.engine.renderSettings();
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogColor, gc.myLevelDetails->theme_SkyColor);
  EXPECT_EQ(rs.skybox, "sky" + std::to_string(c.theme));
  EXPECT_EQ(rs.fogStartDistance, 0);
  EXPECT_EQ(rs.fogEndDistance, 350);
  EXPECT_EQ(scene.active("KavoCamera/Snow"), c.snow);
  EXPECT_EQ(scene.engine.find("KavoCamera/Camera")->getComponent<engine::Camera>()->farClipPlane,
            c.hill ? 200 : 1000);

  ASSERT_NE(gc.myTheme.get(), nullptr);
  EXPECT_EQ(gc.myTheme->name(), "Theme" + std::to_string(c.theme) + "(Clone)");
  EXPECT_TRUE(gc.myTheme->activeInHierarchy());

  // The truck bought last, at the spawn point's pose, not parented.
  GameObject* truck = scene.truck();
  // The lines below dereference the truck, so a missing one has to end the test here.
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->name(), "Truck3(Clone)");
  EXPECT_EQ(truck->parent(), nullptr);
  const GameObject* spawn = gc.myLevelDetails->playerSpawnPos.get();
  EXPECT_EQ(truck->transform().position(), spawn->transform().position());
  EXPECT_LT(engine::angleBetween(truck->transform().rotation(), spawn->transform().rotation()),
            0.01f);
}

// The four cases cover each combination of snow and hill once and take one level from each theme.
INSTANTIATE_TEST_SUITE_P(Levels, Bootstrap,
                         ::testing::Values(EnvironmentCase{3, 2, true, false},
                                           EnvironmentCase{1, 1, false, true},
                                           EnvironmentCase{4, 5, true, true},
                                           EnvironmentCase{2, 3, false, false}),
                         [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
                           // Gives names such as Level3_2; gtest needs them unique within the
                           // suite.
                           const EnvironmentCase& c = info.param;
                           return "Level" + std::to_string(c.theme) + "_" + std::to_string(c.level);
                         });

TEST(GameControllerTest, TestModeIgnoresTheSelectionButNotTheTruck) {
  test::LevelSceneOptions options;
  options.world = [](engine::Engine& e) {
    GameController* gc = e.findObjectOfType<GameController>(true);
    gc->isTesting = true;
    // The lists count from zero and the level names from one, so index 2 is Level4_3.
    gc->currentLevelObj = gc->theme_4_Levels()[2];
  };
  test::LevelScene scene(options);
  // A selection that differs from the preset object, so following it would load Level2_5 and fail
  // the name check.
  SV::selectLevel(2, 5);
  SV::LatestUpgradeUnlocked(1);
  scene.start();
  scene.frames(1);
  EXPECT_EQ(scene.game().currentLevelObj->name(), "Level4_3");
  EXPECT_EQ(activeLevels(scene.game()), 1);
  EXPECT_EQ(scene.truck()->name(), "Truck1(Clone)");
}

TEST(GameControllerTest, ASecondControllerRemovesItself) {
  test::LevelSceneOptions options;
  options.world = [](engine::Engine& e) {
    e.createObject("Second").addComponent<GameController>();
  };
  test::LevelScene scene(options);
  scene.start();
  scene.frames(1);
  // The whole object has to go, not just its component, while the scene's own controller stays in
  // charge.
  EXPECT_EQ(scene.engine.find("Second"), nullptr);
  EXPECT_EQ(scene.game().gameObject().name(), "GameController");
  EXPECT_EQ(scene.engine.findObjectsOfType<GameController>().size(), 1u);
}

// Selections the data cannot serve end the step with an error line instead of reading past an
// array; a theme outside 1 to 4 keeps the scene's level object (none here).
struct BadSelection {
  int theme, level, truck;
  const char* line;
  bool levelLoaded, truckPlaced;
};

class BadData : public ::testing::TestWithParam<BadSelection> {};

TEST_P(BadData, EndsTheStepWithAnErrorLine) {
  const BadSelection c = GetParam();
  test::LevelScene scene;
  SV::selectLevel(c.theme, c.level);
  SV::LatestUpgradeUnlocked(c.truck);
  scene.start();
  scene.frames(2);
  EXPECT_TRUE(scene.engine.log().contains(c.line)) << c.line;
  // A bad truck index still leaves the level loaded, whereas a bad level leaves neither details
  // nor truck.
  EXPECT_EQ(scene.game().myLevelDetails.get() != nullptr, c.levelLoaded);
  EXPECT_EQ(scene.truck() != nullptr, c.truckPlaced);
}

// Level numbers run from 1 to 5, so 6 and 0 miss at either end. Truck indices run from 0 to 4, so
// 5 and -1 do the same. Theme 7 has no list to look in and gets a different line.
INSTANTIATE_TEST_SUITE_P(
    Selections, BadData,
    ::testing::Values(
        BadSelection{1, 6, 0, "theme num::1 has no level num::6 (5 level objects)", false, false},
        BadSelection{3, 0, 0, "theme num::3 has no level num::0", false, false},
        BadSelection{7, 1, 0, "no level object to load", false, false},
        BadSelection{2, 2, 5, "truck index::5 has no template (5 trucks)", true, false},
        BadSelection{2, 2, -1, "truck index::-1 has no template", true, false}),
    [](const ::testing::TestParamInfo<BadSelection>& info) {
      const BadSelection& c = info.param;
      // A minus sign is not allowed in a gtest name, so -1 becomes Minus1, as in
      // Level2_2TruckMinus1.
      const std::string truck =
          c.truck < 0 ? "Minus" + std::to_string(-c.truck) : std::to_string(c.truck);
      return "Level" + std::to_string(c.theme) + "_" + std::to_string(c.level) + "Truck" + truck;
    });

TEST(GameControllerTest, LogsTheThemeOneLevelFieldWhateverTheTheme) {
  test::LevelScene scene;
  SV::selectLevel(2, 4);
  // Written after selectLevel so that the selection cannot replace it. The log shows the value
  // less one: 3 is logged as 2, although theme 2 is the one being played.
  SV::theme1_currentLevelNumber = 3;
  scene.start();
  scene.frames(1);
  EXPECT_TRUE(scene.engine.log().contains("theme1_currentLevelNumber::2"));
}

}  // namespace
