#include "game/level/driver_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/fail_reason.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_road.h"
#include "game/ui/palette.h"
#include "platform/vehicle/driving_camera.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// A road along +x through z = 0: points every 4 m from x = 0 to 1000, the truck starting at
// 100 m and the finish at 600 m.
void straightRoad(LevelRoad& road, float z = 0) {
  road.width = 10;
  road.startDistance = 100;
  road.finishDistance = 600;
  for (int i = 0; i <= 250; ++i)
    road.centre.push_back({{4.0f * i, 0, z}, {1, 0, 0}, 4.0f * i});
}

TEST(LevelRoadTest, LocatesAPlaceAlongAndAcrossTheRoad) {
  LevelRoad road;
  straightRoad(road);
  struct Case {
    Vec3 at;
    float distance, offset;
  };
  // Right of the road's direction (+x) is -z.
  for (const Case c :
       {Case{{10, 0, 0}, 10, 0}, Case{{250, 3, -2}, 250, 2}, Case{{251, 0, 7}, 251, -7},
        Case{{-30, 0, 0}, 0, 30}, Case{{1200, 0, -1}, 1000, std::hypot(200.0f, 1.0f)}}) {
    LevelRoad::Where w;
    ASSERT_TRUE(road.locate(c.at, w));
    EXPECT_NEAR(w.distance, c.distance, 1e-3f) << c.at.x;
    EXPECT_NEAR(w.offset, c.offset, 1e-3f) << c.at.x;
    EXPECT_NEAR(w.direction.x, 1, 1e-5f);
  }
  EXPECT_FLOAT_EQ(road.routeLength(), 500);
  EXPECT_FLOAT_EQ(road.progress(350), 0.5f);
  EXPECT_FLOAT_EQ(road.progress(20), 0);
  EXPECT_FLOAT_EQ(road.progress(700), 1);
  LevelRoad empty;
  LevelRoad::Where w;
  EXPECT_FALSE(empty.locate({0, 0, 0}, w));
}

// A hairpin: out along +x at z = 0, back along -x at z = 14. Nearer the way back, a truck that
// was last on the way out stays there while it is on or beside it; a search without a hint
// takes the nearer leg.
TEST(LevelRoadTest, AHintKeepsTheLegOfAHairpin) {
  LevelRoad road;
  road.width = 10;
  for (int i = 0; i <= 50; ++i)
    road.centre.push_back({{4.0f * i, 0, 0}, {1, 0, 0}, 4.0f * i});
  for (int i = 1; i <= 50; ++i)
    road.centre.push_back({{200 - 4.0f * i, 0, 14}, {-1, 0, 0}, 214 + 4.0f * i});
  LevelRoad::Where out, anywhere;
  ASSERT_TRUE(road.locate({180, 0, 8}, out, 45));
  EXPECT_NEAR(out.distance, 180, 1e-3f);
  EXPECT_NEAR(out.offset, -8, 1e-3f);
  ASSERT_TRUE(road.locate({180, 0, 8}, anywhere));
  EXPECT_NEAR(anywhere.distance, 234, 1e-3f);
  // Far from the hinted stretch the whole road is searched.
  ASSERT_TRUE(road.locate({20, 0, 14}, out, 45));
  EXPECT_NEAR(out.distance, 394, 1e-3f);
}

TEST(DriverHudTest, RemainingDistance) {
  struct Case {
    float metres;
    const char* shown;
  };
  for (const Case c : {Case{0, "0 m"}, Case{-5, "0 m"}, Case{12.4f, "12 m"}, Case{999.4f, "999 m"},
                       Case{999.6f, "1.0 km"}, Case{1849, "1.8 km"}, Case{12345, "12.3 km"}})
    EXPECT_EQ(DriverHud::FormatDistance(c.metres), c.shown) << c.metres;
}

// The warning comes only once a condition has held 0.6 s and goes only after 0.4 s clearly back
// on the road and along it; at the edge of either margin it does not flicker.
TEST(WayWarningTest, ShowsAndHidesWithHysteresis) {
  using State = WayWarning::State;
  struct Step {
    float offset;      // m across the road (width 10: the kerb at 5)
    float headingDeg;  // from the road's direction
    float seconds;     // held for, in 0.05 s frames
    State expect;
    const char* what;
  };
  const Step steps[] = {
      {0, 0, 1, State::None, "on the road, along it"},
      {5.8f, 0, 2, State::None, "the centre 0.8 m past the kerb is not off yet"},
      {6.2f, 0, 0.5f, State::None, "off, but not for long enough"},
      {6.2f, 0, 0.15f, State::OffRoad, "off for 0.65 s"},
      {4.8f, 0, 2, State::OffRoad, "back over the kerb by 0.2 m: still off"},
      {4.4f, 0, 0.3f, State::OffRoad, "inside by 0.6 m, not for long enough"},
      {6.5f, 0, 0.1f, State::OffRoad, "out again"},
      {4.4f, 0, 0.45f, State::None, "clearly back for 0.45 s"},
      {0, 110, 2, State::None, "110 degrees off the road's direction is not the wrong way"},
      {0, 150, 0.65f, State::WrongWay, "facing back along the road"},
      {0, 80, 2, State::WrongWay, "swung round to 80 degrees: not yet right"},
      {0, 60, 0.45f, State::None, "within 75 degrees"},
      {7, 180, 0.65f, State::OffRoad, "off the road and the wrong way: off the road first"},
  };
  WayWarning w;
  for (const Step& s : steps) {
    const float a = s.headingDeg * engine::kDeg2Rad;
    LevelRoad::Where where;
    where.offset = s.offset;
    where.direction = {0, 0, 1};
    const Vec3 heading{std::sin(a), 0, std::cos(a)};
    State last = w.state();
    int changes = 0;
    for (int f = 0; f < static_cast<int>(s.seconds / 0.05f + 0.5f); ++f) {
      const State now = w.update(where, 10, heading, 0.05f);
      changes += now != last;
      last = now;
    }
    EXPECT_EQ(w.state(), s.expect) << s.what;
    EXPECT_LE(changes, 1) << s.what;
  }
}

// The level scene with a straight road under every level: the truck starts at (100 t, 1,
// 10 n) facing +x, 100 m along the road.
struct OnTheRoad {
  test::LevelScene scene;
  OnTheRoad() : scene(options()) {
    scene.start();
    scene.run(0.5f);  // the cargo is on
    scene.acceptBriefing();
    scene.frames(1);
  }
  static test::LevelSceneOptions options() {
    test::LevelSceneOptions o;
    o.level = [](LevelDetails& d, int t, int n) {
      LevelRoad& road = d.gameObject().addComponent<LevelRoad>();
      straightRoad(road, 10.0f * n);
      for (LevelRoad::Point& p : road.centre)
        p.position.x += 100.0f * t - 100;
    };
    return o;
  }
  GameObject& truck() { return *scene.truck(); }
  void place(float along, float across, float yawDeg) {
    const Vec3 spawn{100, 1, 10};  // theme 1, level 1
    truck().transform().setPosition({spawn.x + along, spawn.y, spawn.z - across});
    truck().transform().setEulerAngles({0, 90 + yawDeg, 0});
  }
  std::string text(const std::string& path) {
    return scene.text("IngameCanvas/PlayAreaUI/" + path);
  }
  bool shown(const std::string& path) { return scene.active("IngameCanvas/PlayAreaUI/" + path); }
  engine::Image& slot(int i) {
    return *scene.engine
                .findIncludingInactive("IngameCanvas/PlayAreaUI/CargoPanel/CargoRow/Cargo" +
                                       std::to_string(i))
                ->getComponent<engine::Image>();
  }
};

TEST(DriverHudTest, ShowsProgressAndTheWayBack) {
  OnTheRoad d;
  auto fill = [&] {
    return d.scene.engine.find("IngameCanvas/PlayAreaUI/ProgressPanel/ProgressFill")
        ->getComponent<engine::Image>()
        ->fillAmount;
  };
  EXPECT_EQ(d.text("ProgressPanel/ProgressText"), "500 m");
  EXPECT_NEAR(fill(), 0, 1e-3f);
  EXPECT_EQ(d.text("SpeedPanel/SpeedText"), "0");

  d.place(250, 0, 0);
  d.scene.frames(1);
  EXPECT_EQ(d.text("ProgressPanel/ProgressText"), "250 m");
  EXPECT_NEAR(fill(), 0.5f, 1e-3f);
  d.scene.run(2);
  EXPECT_FALSE(d.shown("WayWarning"));

  struct Case {
    float across, yaw;
    const char* words;
    float arrowDeg;  // the arrow's z angle: + counter-clockwise (points left)
  };
  for (const Case c :
       {Case{0, 180, "WRONG WAY", 180}, Case{0, 140, "WRONG WAY", 140},
        Case{20, 0, "BACK TO THE ROAD", 45}, Case{-20, -90, "BACK TO THE ROAD", -135}}) {
    d.place(250, c.across, c.yaw);
    d.scene.run(0.5f);
    EXPECT_FALSE(d.shown("WayWarning")) << c.words << ": not at once";
    d.scene.run(0.3f);
    ASSERT_TRUE(d.shown("WayWarning")) << c.words;
    EXPECT_EQ(d.text("WayWarning/WayText"), c.words);
    const float z = d.scene.engine.find("IngameCanvas/PlayAreaUI/WayWarning/WayArrowKey/WayArrow")
                        ->transform()
                        .localEulerAngles()
                        .z;
    EXPECT_NEAR(std::remainder(z - c.arrowDeg, 360.0f), 0, 1) << c.words;
    d.place(250, 0, 0);
    d.scene.run(0.6f);
    EXPECT_FALSE(d.shown("WayWarning")) << c.words << ": back on the road";
  }
  // Driven on past the road's end, in line with it: off the road, and the arrow points back.
  d.place(1000, 0, 0);
  d.scene.run(0.8f);
  ASSERT_TRUE(d.shown("WayWarning"));
  EXPECT_EQ(d.text("WayWarning/WayText"), "BACK TO THE ROAD");
  const float back = d.scene.engine.find("IngameCanvas/PlayAreaUI/WayWarning/WayArrowKey/WayArrow")
                         ->transform()
                         .localEulerAngles()
                         .z;
  EXPECT_NEAR(std::remainder(back - 180, 360.0f), 0, 1);

  // A warning standing where the words are takes their place; the arrow stays.
  GameObject& other = d.scene.engine.createObject("OtherWarning");
  d.scene.engine.find("IngameCanvas/PlayAreaUI")->getComponent<DriverHud>()->wordsGiveWayTo =
      &other;
  d.place(250, 20, 0);
  d.scene.run(0.8f);
  EXPECT_TRUE(d.shown("WayWarning/WayArrowKey"));
  EXPECT_FALSE(d.shown("WayWarning/WayText"));
  other.setActive(false);
  d.scene.frames(1);
  EXPECT_TRUE(d.shown("WayWarning/WayText"));

  // A caption over the view takes the middle of the screen from the arrow.
  d.place(250, 0, 180);
  d.scene.hud().ShowFailCaption("TEST");
  d.scene.run(1);
  EXPECT_FALSE(d.shown("WayWarning"));
}

TEST(DriverHudTest, MarksLostCargoAndFlashesOnTheLoss) {
  OnTheRoad d;
  EnableGoodsInTruck& cargo = *EnableGoodsInTruck::instance;
  ASSERT_EQ(cargo.myGoodsList.size(), 3u);
  for (int i = 1; i <= 6; ++i)
    EXPECT_EQ(d.slot(i).gameObject().activeSelf(), i <= 3) << i;
  // Each icon is its item's.
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(d.slot(i).sprite, cargo.myGoodsList[i - 1]->getComponent<Goods>()->icon) << i;
  // Centred in the row.
  EXPECT_FLOAT_EQ(d.slot(1).transform().localPosition().x,
                  -d.slot(3).transform().localPosition().x);

  cargo.myGoodsList[1]->getComponent<Goods>()->isFellDown = true;
  d.scene.frames(1);
  GameObject* mark = d.slot(2).gameObject().findChild("Lost");
  EXPECT_TRUE(mark->activeSelf());
  EXPECT_FALSE(d.slot(1).gameObject().findChild("Lost")->activeSelf());
  std::vector<bool> bright;
  for (int f = 0; f < 150; ++f) {
    bright.push_back(d.slot(2).color == palette::kCargoFlash);
    d.scene.frames(1);
  }
  int changes = 0;
  for (std::size_t i = 1; i < bright.size(); ++i)
    changes += bright[i] != bright[i - 1];
  EXPECT_GE(changes, 10) << "it blinks for the first two seconds";
  EXPECT_FALSE(bright.back()) << "then stays dimmed";
  EXPECT_EQ(d.slot(2).color, palette::kCargoLost);
  EXPECT_EQ(d.slot(1).color, palette::kCargo);
}

// Every fail names its reason on the caption before the page and on the page.
TEST(FailReasonTest, EveryFailNamesItsReasonOnTheCaptionAndThePage) {
  struct Case {
    const char* what;
    float levelTime;
    std::function<void(test::LevelScene&)> fail;
    float captionAfter, pageAfter;  // s from the fail
    const char* caption;
    const char* page;
  };
  auto zone = [](const char* reason) {
    return [reason](test::LevelScene& s) {
      GameObject& z = s.engine.createObject("Zone");
      z.setTag("LFTrigger");
      if (reason) z.addComponent<LevelFailReason>().reason = reason;
      s.engine.dispatchTrigger(*s.truck(), z, engine::Engine::TriggerPhase::Enter);
    };
  };
  auto secondFall = [](test::LevelScene& s) {
    EnableGoodsInTruck& cargo = *EnableGoodsInTruck::instance;
    for (int i = 0; i < 2; ++i) {
      ++cargo.noOfGoodsFallenDown;
      cargo.CheckGoodsFallen();
    }
  };
  auto route = [](const char* reason) {
    return [reason](test::LevelScene& s) {
      auto& by = *s.truck()->getComponent<EnableGoodsInTruck>();
      by.startRoutine(IngameUIHandler::FailRoute(by, reason, 0, 3));
    };
  };
  const Case cases[] = {
      {"time up", 2, [](test::LevelScene&) {}, 2, 7, "Time Up...", fail_reason::kTimeUp},
      {"cargo", 90, secondFall, 0, 4, fail_reason::kCargoLost, fail_reason::kCargoLost},
      {"a zone's own reason", 90, zone("INTO THE WATER"), 0.05f, 3.05f, "INTO THE WATER",
       "INTO THE WATER"},
      {"a zone without one", 90, zone(nullptr), 0.05f, 3.05f, fail_reason::kFailZone,
       fail_reason::kFailZone},
      {"the world's edge", 90, route(fail_reason::kOutOfBounds), 0, 3, fail_reason::kOutOfBounds,
       fail_reason::kOutOfBounds},
      {"the rocks", 90, route(fail_reason::kStuckOnRocks), 0, 3, fail_reason::kStuckOnRocks,
       fail_reason::kStuckOnRocks},
  };
  for (const Case& c : cases) {
    test::LevelSceneOptions o;
    o.level = [&](LevelDetails& d, int, int) { d.levelTime = c.levelTime; };
    test::LevelScene scene(o);
    scene.start();
    scene.run(0.5f);
    scene.acceptBriefing();
    c.fail(scene);
    scene.run(c.captionAfter + 0.1f);
    EXPECT_TRUE(scene.active("IngameCanvas/PreLevelFail")) << c.what;
    EXPECT_FALSE(scene.active("IngameCanvas/LevelFail")) << c.what << ": the caption comes first";
    EXPECT_EQ(scene.text("IngameCanvas/PreLevelFail/Caption"), c.caption) << c.what;
    scene.run(c.pageAfter - c.captionAfter - 0.2f);
    EXPECT_FALSE(scene.active("IngameCanvas/LevelFail")) << c.what;
    scene.run(0.2f);
    EXPECT_TRUE(scene.active("IngameCanvas/LevelFail")) << c.what;
    EXPECT_EQ(scene.text("IngameCanvas/LevelFail/Panel/FailReason"), c.page) << c.what;
    EXPECT_EQ(scene.hud().failReason, c.page) << c.what;
  }
}

// The first fail names the attempt; a revive starts the naming afresh.
TEST(FailReasonTest, TheFirstFailNamesItAndARevivedAttemptNamesItsNextFail) {
  test::LevelScene scene;
  scene.start();
  scene.run(0.5f);
  scene.acceptBriefing();
  IngameUIHandler& hud = scene.hud();
  hud.ShowFailCaption("INTO THE WATER");
  hud.NoteFailReason(fail_reason::kTimeUp);
  EXPECT_EQ(hud.failReason, "INTO THE WATER");
  hud.SkipLevelSuccessCallback();
  EXPECT_EQ(hud.failReason, "");
  hud.preLfObj->setActive(false);
  hud.ShowFailCaption(fail_reason::kCargoLost);
  scene.frames(1);
  EXPECT_EQ(scene.text("IngameCanvas/PreLevelFail/Caption"), fail_reason::kCargoLost)
      << "shown again, the caption names the new reason";
}

// A finish reached after the cargo caption: one caption at a time (the finish's), and both
// pages still come in turn, the fail's when its 4 s are up and the complete's 5 s after the
// finish.
TEST(FailReasonTest, OneCaptionAtATimeAndBothPagesInTurn) {
  test::LevelScene scene;
  scene.start();
  scene.run(0.5f);
  scene.acceptBriefing();
  EnableGoodsInTruck& cargo = *EnableGoodsInTruck::instance;
  for (int i = 0; i < 2; ++i) {
    ++cargo.noOfGoodsFallenDown;
    cargo.CheckGoodsFallen();
  }
  scene.frames(1);
  EXPECT_TRUE(scene.active("IngameCanvas/PreLevelFail"));
  scene.run(1);
  scene.hud().LoadLevelComplete();
  scene.frames(1);
  EXPECT_TRUE(scene.active("IngameCanvas/PreLevelComplete"));
  EXPECT_FALSE(scene.active("IngameCanvas/PreLevelFail"));
  scene.run(3.1f);
  EXPECT_TRUE(scene.active("IngameCanvas/LevelFail"));
  EXPECT_EQ(scene.text("IngameCanvas/LevelFail/Panel/FailReason"), fail_reason::kCargoLost);
  EXPECT_FALSE(scene.active("IngameCanvas/LevelComplete"));
  scene.run(2);
  EXPECT_TRUE(scene.active("IngameCanvas/LevelComplete"));
}

// Escape or P pause while driving and resume on the pause page; neither acts before the
// briefing is accepted or once a fail is on its way.
TEST(DrivingKeysTest, PauseKeysPauseAndResume) {
  for (const char* key : {"Escape", "P"}) {
    test::LevelScene scene;
    scene.start();
    scene.run(0.5f);
    auto press = [&] {
      scene.engine.input().pressKey(key);
      scene.frames(1);
      scene.engine.input().releaseKey(key);
      scene.frames(1);
    };
    press();
    EXPECT_FALSE(scene.active("IngameCanvas/PausePage")) << key << " during the briefing";
    scene.acceptBriefing();
    press();
    EXPECT_TRUE(scene.active("IngameCanvas/PausePage")) << key;
    scene.run(1);
    EXPECT_EQ(scene.engine.time().timeScale(), 0) << key;
    press();
    EXPECT_FALSE(scene.active("IngameCanvas/PausePage")) << key;
    EXPECT_TRUE(scene.active("IngameCanvas/PlayAreaUI")) << key;
    EXPECT_EQ(scene.engine.time().timeScale(), 1) << key;
    EXPECT_TRUE(scene.hud().isStartTimer) << key;
    // Nor over a fail's caption, though the countdown still runs under it.
    scene.hud().ShowFailCaption(fail_reason::kOutOfBounds);
    press();
    EXPECT_FALSE(scene.active("IngameCanvas/PausePage")) << key << " over a fail caption";
  }
}

// C cycles the chase views: each change glides to the new distance without a jump, and after
// the last view comes the first.
TEST(DrivingKeysTest, CCyclesTheChaseViewsSmoothly) {
  test::LevelScene scene;
  scene.start();
  GameObject& rig = *scene.engine.find("KavoCamera");
  auto& camera = rig.addComponent<vehicle::DrivingCamera>();
  camera.target = scene.truck();
  scene.run(0.5f);
  scene.acceptBriefing();
  scene.frames(2);
  ASSERT_GE(camera.views.size(), 2u);
  for (std::size_t n = 1; n <= camera.views.size(); ++n) {
    const float from = camera.currentDistance();
    scene.engine.input().pressKey("C");
    scene.frames(1);
    scene.engine.input().releaseKey("C");
    const vehicle::DrivingCamera::View& to = camera.views[n % camera.views.size()];
    EXPECT_EQ(camera.viewIndex(), n % camera.views.size());
    float last = camera.currentDistance(), biggest = 0;
    for (int f = 0; f < 180; ++f) {
      scene.frames(1);
      biggest = std::max(biggest, std::fabs(camera.currentDistance() - last));
      last = camera.currentDistance();
    }
    EXPECT_NEAR(camera.currentDistance(), to.distance, 0.05f) << n;
    EXPECT_NEAR(camera.currentHeight(), to.height, 0.05f) << n;
    EXPECT_LT(biggest, 0.1f * std::fabs(to.distance - from) + 1e-3f) << "no jump, view " << n;
  }
}

}  // namespace
