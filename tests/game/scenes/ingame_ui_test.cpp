/*
 * Starts a fresh level for each test and checks the in-game canvas: the handler's references
 * resolve, pages start hidden or shown as they should, buttons are wired and take their own taps,
 * and widgets stay on screen and apart. The tests find widgets by path through the Hud fixture and
 * mostly measure them as rectangles. The layout functions take the screen size as an argument, so
 * one running scene can be measured for several phones. Tests of the driving view accept the
 * briefing first, because its popup is open from the start.
 */
#include "game/scenes/ingame_ui.h"

#include <gtest/gtest.h>

#include "game/level/ingame_ui_handler.h"
#include "game/remote_ads/run_actions.h"
#include "game/ui/held_look.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_input.h"
#include "platform/vehicle/on_screen_controls.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;

// googletest builds a new fixture for each test, so a page opened or a part forced on in one test
// is gone in the next.
struct Hud : ::testing::Test {
  test::LevelScene scene;
  void SetUp() override {
    scene.start();
    scene.frames(1);
  }
  // Hidden objects are searched too, since several pages start inactive and would otherwise not be
  // found. An unknown path gives null, so a caller that dereferences the result directly depends
  // on the path existing.
  GameObject* at(const std::string& path) {
    return scene.engine.findIncludingInactive("IngameCanvas/" + path);
  }
};

TEST_F(Hud, EveryFieldOfTheFlowPointsIntoTheScene) {
  IngameUIHandler& hud = scene.hud();
  // Pointers to the handler's own references let one loop test them. The sound and the timer text
  // are checked separately below because they are not references to a GameObject.
  const engine::Ref<GameObject>* objects[] = {
      &hud.playareaUI,   &hud.levelCompleteObj, &hud.levelFailObj, &hud.pauseObj,
      &hud.missionsObj,  &hud.preLcObj,         &hud.preLfObj,     &hud.kavoCanvas,
      &hud.skipLevelObj, &hud.kavoCamera,       &hud.myCamera};
  for (auto* o : objects)
    EXPECT_TRUE(*o);
  EXPECT_TRUE(hud.hornSound);
  EXPECT_TRUE(hud.levelTimerText);
  EXPECT_EQ(hud.myCamera->name(), "KavoCamera");
  EXPECT_TRUE(hud.skipLevelObj->child(0)) << "the part of the revive offer that scales in";
}

TEST_F(Hud, TheClockBehindTheBriefingShowsTheLevelsTime) {
  // The scene's levels allow 90 s.
  EXPECT_EQ(scene.hud().levelTimerText->text, "01:30");
  // The same 90 seconds appear in two formats: minutes and seconds on the clock (60 + 30 gives
  // 01:30), plain seconds in the briefing.
  EXPECT_EQ(at("MissionPopup/Panel/TimerText")->getComponent<engine::Text>()->text, "90 SEC");
}

// Every frame of the level-complete entrance: the springs overshoot, but no moving part runs
// over its neighbour.
TEST_F(Hud, TheLevelCompleteEntranceNeverLaysOnePartOverAnother) {
  scene.hud().LoadLC_Page();
  const engine::Vec2 screen = scene.engine.screenSize();
  auto rect = [&](const char* path) {
    return engine::widgetFrame(*at("LevelComplete/Panel/" + std::string(path)), screen)
        .canvasRect();
  };
  auto overlap = [](engine::Rect a, engine::Rect b) {
    // The comparisons are strict, so parts that merely touch do not count as overlapping: with a
    // from x 0 to 100 and b starting at 100, b.x < a.x + a.w is 100 < 100, which is false.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const std::pair<const char*, const char*> neighbours[] = {
      {"Title", "Stars"},         {"Stars", "Scores"},           {"HomeBtn", "CoinsPanel"},
      {"RetryBtn", "CoinsPanel"}, {"NextBtn", "DoubleScoreBtn"}, {"RetryBtn", "DoubleScoreBtn"},
      {"HomeBtn", "RetryBtn"},    {"RetryBtn", "NextBtn"}};
  int shown = 0;
  for (int f = 0; f < 150; ++f) {
    scene.frames(1);
    // Frames in which the page is still hidden are skipped, as the rectangles of a hidden page say
    // nothing about its entrance.
    if (!at("LevelComplete/Panel")->activeInHierarchy()) continue;
    ++shown;
    for (const auto& [a, b] : neighbours)
      EXPECT_FALSE(overlap(rect(a), rect(b))) << a << " over " << b << " in frame " << f;
  }
  // Without this the test would pass if the page never opened. At least 101 of the 150 frames must
  // have been compared, so the page may be hidden for 49 at most.
  EXPECT_GT(shown, 100);
}

TEST_F(Hud, PagesReportTheirTypeAndStartHidden) {
  struct Case {
    const char* path;
    PageType type;
    bool shownAtStart;
  };
  for (const Case c :
       {Case{"PlayAreaUI", PageType::playarea, true}, Case{"PausePage", PageType::pause, false},
        Case{"PreLevelComplete", PageType::prelc, false},
        Case{"PreLevelFail", PageType::prelf, false}, Case{"SkipLevelObj", PageType::revive, false},
        Case{"LevelComplete", PageType::levelcomplete, false},
        Case{"LevelFail", PageType::levelfail, false}}) {
    GameObject* page = at(c.path);
    ASSERT_NE(page, nullptr) << c.path;
    auto* report = page->getComponent<RunActions>();
    ASSERT_NE(report, nullptr) << c.path;
    EXPECT_EQ(report->myPagetype, c.type) << c.path;
    // activeSelf reads the page's own flag, so the result does not depend on whether a parent is
    // hidden.
    EXPECT_EQ(page->activeSelf(), c.shownAtStart) << c.path;
  }
  EXPECT_FALSE(at("KavoCanvas")->activeSelf());
  EXPECT_TRUE(at("MissionPopup")->activeSelf()) << "the HUD opens the briefing";
}

TEST_F(Hud, NamedButtonsAreWired) {
  for (const char* path :
       {"PlayAreaUI/PauseBtn", "PlayAreaUI/HornSound", "PlayAreaUI/ChangeControlsBtn",
        "MissionPopup/Panel/OkBtn", "PausePage/Panel/PausePage_HomeBtn",
        "PausePage/Panel/Pause_MoregamesBtn", "PausePage/Panel/Pause_RetryBtn",
        "PausePage/Panel/Pause_CloseBtn", "SkipLevelObj/Panel/ReviveVideoBtn",
        "SkipLevelObj/Panel/Revive_CloseBtn", "LevelComplete/Panel/NextBtn",
        "LevelComplete/Panel/RetryBtn", "LevelComplete/Panel/HomeBtn",
        "LevelComplete/Panel/DoubleScoreBtn", "LevelFail/Panel/RetryBtn",
        "LevelFail/Panel/HomeBtn"}) {
    GameObject* o = at(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_NE(o->getComponent<engine::Button>(), nullptr) << path;
  }
  // Reward buttons bind themselves when first shown; the rest are bound by the builder.
  EXPECT_FALSE(at("PlayAreaUI/PauseBtn")->getComponent<engine::Button>()->onClick.empty());
  EXPECT_FALSE(
      at("PausePage/Panel/Pause_CloseBtn")->getComponent<engine::Button>()->onClick.empty());
  EXPECT_NE(scene.engine.findIncludingInactive("ToastBox"), nullptr);
  // This resting place is why the on-screen test below leaves the toast box out.
  EXPECT_EQ(scene.engine.findIncludingInactive("ToastBox")->transform().localPosition().x, -2500);
}

// Every widget (the toast box, which rests off-screen, aside) lies on the screen, on the
// reference canvas and on wider and narrower phones.
TEST_F(Hud, WidgetsStayOnScreen) {
  for (const engine::Vec2 screen :
       {engine::Vec2{1280, 720}, engine::Vec2{2400, 1080}, engine::Vec2{1600, 1200}}) {
    // Depth-first walk with an explicit stack. It does not test the active flag, so a page need
    // not be open to be measured.
    std::vector<GameObject*> stack{scene.engine.find("IngameCanvas")};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      // Skipping happens before the children are pushed, so everything inside the toast box is
      // left out as well.
      if (o->name() == "ToastBox") continue;
      for (GameObject* ch : o->children())
        stack.push_back(ch);
      // An object without a RectTransform has no rectangle to measure, but its children are
      // already on the stack and still get their turn.
      if (!o->getComponent<engine::RectTransform>()) continue;
      const engine::Rect r = engine::screenRect(*o, screen);
      // Half a pixel of slack absorbs rounding: on a 1280 wide screen a right edge at 1280.5
      // passes and one at 1281 fails.
      EXPECT_GE(r.x, -0.5f) << o->path() << " on " << screen.x << "x" << screen.y;
      EXPECT_GE(r.y, -0.5f) << o->path();
      EXPECT_LE(r.x + r.w, screen.x + 0.5f) << o->path();
      EXPECT_LE(r.y + r.h, screen.y + 0.5f) << o->path();
    }
  }
}

TEST_F(Hud, PlayAreaButtonsTakeTheirOwnTaps) {
  scene.acceptBriefing();
  const engine::Vec2 screen{1280, 720};
  for (const char* name : {"PauseBtn", "HornSound", "ChangeControlsBtn"}) {
    GameObject& button = *at(std::string("PlayAreaUI/") + name);
    const engine::Rect r = engine::screenRect(button, screen);
    // The hit must be the button object itself; a label or a neighbouring panel that took the tap
    // would fail here.
    EXPECT_EQ(engine::hitTest(scene.engine, r.center(), screen), &button) << name;
  }
}

}  // namespace

namespace {

// While driving, none of the HUD's parts lies over another (the way arrow included, which shows
// only when needed), on the reference canvas and on wider and narrower phones; and every control
// a thumb uses is at least 64 pixels each way.
TEST_F(Hud, DrivingPartsNeverOverlapAndControlsAreThumbSized) {
  scene.acceptBriefing();
  scene.frames(2);
  // These parts are switched on after the last frame has run, so no per-frame update can hide them
  // again before they are measured.
  at("PlayAreaUI/WayWarning")->setActive(true);
  at("PlayAreaUI/RecoveryHud/ResetBtn")->setActive(true);
  at("PlayAreaUI/RecoveryHud/OutOfBoundsWarning")->setActive(true);
  // The order matters: the exemptions below look at pairs as (earlier, later), so the warning must
  // stay ahead of WayWarning and the wheel ahead of the touch buttons.
  const char* parts[] = {"PlayAreaUI/ChangeControlsBtn",
                         "PlayAreaUI/RecoveryHud/ResetBtn",
                         "PlayAreaUI/RecoveryHud/OutOfBoundsWarning",
                         "PlayAreaUI/SpeedPanel",
                         "PlayAreaUI/TimerPanel",
                         "PlayAreaUI/ProgressPanel",
                         "PlayAreaUI/CargoPanel",
                         "PlayAreaUI/PauseBtn",
                         "PlayAreaUI/HornSound",
                         "PlayAreaUI/WayWarning",
                         "KavoCanvas/SteeringWheelSet/SteeringWheel",
                         "KavoCanvas/TouchButtonSet/LeftBtn",
                         "KavoCanvas/TouchButtonSet/RightBtn",
                         "KavoCanvas/BrakePedal",
                         "KavoCanvas/GasPedal"};
  // The subset of the parts that is pressed; panels that are only read have no minimum size.
  const char* controls[] = {"PlayAreaUI/ChangeControlsBtn",
                            "PlayAreaUI/RecoveryHud/ResetBtn",
                            "PlayAreaUI/PauseBtn",
                            "PlayAreaUI/HornSound",
                            "KavoCanvas/SteeringWheelSet/SteeringWheel",
                            "KavoCanvas/TouchButtonSet/LeftBtn",
                            "KavoCanvas/TouchButtonSet/RightBtn",
                            "KavoCanvas/BrakePedal",
                            "KavoCanvas/GasPedal"};
  auto overlap = [](engine::Rect a, engine::Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  for (const engine::Vec2 screen : {engine::Vec2{1280, 720}, engine::Vec2{2400, 1080},
                                    engine::Vec2{1600, 1200}, engine::Vec2{960, 540}}) {
    // Kept in step with parts: rects[i] is the rectangle of parts[i].
    std::vector<engine::Rect> rects;
    for (const char* p : parts) {
      ASSERT_NE(at(p), nullptr) << p;
      rects.push_back(engine::screenRect(*at(p), screen));
    }
    // The left and right buttons and the wheel are never shown together.
    const auto touchOnly = [](const char* p) {
      return std::string(p).find("TouchButtonSet") != std::string::npos;
    };
    // The out-of-bounds warning takes the place of the way arrow's words, which give way to it,
    // and stays clear of the arrow itself.
    const auto words = [](const char* a, const char* b) {
      return std::string(a) == "PlayAreaUI/RecoveryHud/OutOfBoundsWarning" &&
             std::string(b) == "PlayAreaUI/WayWarning";
    };
    // The pair of warning and way arrow is exempt in the loop below because WayWarning includes
    // the words, so the arrow alone is checked here.
    EXPECT_FALSE(
        overlap(engine::screenRect(*at("PlayAreaUI/RecoveryHud/OutOfBoundsWarning"), screen),
                engine::screenRect(*at("PlayAreaUI/WayWarning/WayArrowKey"), screen)))
        << "the warning over the way arrow on " << screen.x << "x" << screen.y;
    // Starting j at i + 1 visits each pair once and never compares a part with itself: 15 parts
    // give 105 pairs, of which three are exempt.
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        const bool exclusive = (std::string(parts[i]).find("SteeringWheel") != std::string::npos &&
                                touchOnly(parts[j])) ||
                               words(parts[i], parts[j]);
        if (!exclusive) {
          EXPECT_FALSE(overlap(rects[i], rects[j]))
              << parts[i] << " over " << parts[j] << " on " << screen.x << "x" << screen.y;
        }
      }
    for (const char* c : controls) {
      const engine::Rect r = engine::screenRect(*at(c), screen);
      // The shorter side decides, so a control of 80 by 60 fails although it is wide enough.
      EXPECT_GE(std::min(r.w, r.h), 64) << c << " on " << screen.x << "x" << screen.y;
    }
  }
}

// The horn and the touch arrows have dark faces: held, they light up and sink a little, and
// let go they are as they were.
TEST_F(Hud, DarkKeysLightUpWhileHeld) {
  scene.acceptBriefing();
  vehicle::drivingControls(scene.engine).setMode(vehicle::ControlMode::TouchButtons);
  scene.frames(2);
  const engine::Vec2 screen = scene.engine.screenSize();
  for (const char* path : {"PlayAreaUI/HornSound", "KavoCanvas/TouchButtonSet/LeftBtn",
                           "KavoCanvas/TouchButtonSet/RightBtn"}) {
    GameObject& key = *at(path);
    ASSERT_NE(key.getComponent<HeldLook>(), nullptr) << path;
    // Taken before the press, as the colour to differ from while held and to return to afterwards.
    const engine::Color rest = key.getComponent<engine::Image>()->color;
    engine::UiInputSystem& ui = engine::uiInput(scene.engine);
    // Press and release use the same pointer number, so that the release ends this press; each key
    // is let go before the next is tried.
    ui.pointerDown(5, engine::screenRect(key, screen).center());
    scene.frames(2);
    EXPECT_TRUE(key.getComponent<HeldLook>()->showsHeld()) << path;
    EXPECT_NE(key.getComponent<engine::Image>()->color, rest) << path;
    EXPECT_LT(key.transform().localScale().x, 1) << path;
    ui.pointerUp(5, engine::screenRect(key, screen).center());
    scene.frames(2);
    EXPECT_FALSE(key.getComponent<HeldLook>()->showsHeld()) << path;
    // Compared exactly, not within a tolerance: the key must get its resting colour back, not one
    // close to it, and the scale below must be exactly 1 again.
    EXPECT_EQ(key.getComponent<engine::Image>()->color, rest) << path;
    EXPECT_EQ(key.transform().localScale().x, 1) << path;
  }
}

}  // namespace
