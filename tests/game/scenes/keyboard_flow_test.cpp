// An attempt at the keyboard alone, on a shipped level with the real truck: the briefing holds
// the truck until Enter accepts it, a pause is a freeze-frame that gives the truck and its load
// their motion back, and Enter moves on from each page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/ingame_ui_handler.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/car_controller.h"
#include "support/ingame_world.h"

namespace {

using engine::GameObject;
using engine::Vec3;

void press(test::InGameWorld& w, const char* key) {
  w.engine.input().pressKey(key);
  w.frames(1);
  w.engine.input().releaseKey(key);
  w.frames(1);
}

bool active(test::InGameWorld& w, const std::string& path) {
  GameObject* o = w.engine.findIncludingInactive("IngameCanvas/" + path);
  return o && o->activeInHierarchy();
}

// Where each cargo item sits on the truck, in the truck's own frame.
std::vector<Vec3> loadOnBed(GameObject& truck) {
  std::vector<Vec3> at;
  const auto inverse = truck.transform().rotation().inverse();
  for (const auto& item : EnableGoodsInTruck::instance->myGoodsList)
    at.push_back(inverse * (item->transform().position() - truck.transform().position()));
  return at;
}

TEST(KeyboardFlow, TheBriefingHoldsTheTruckUntilEnterAcceptsIt) {
  test::InGameWorld w;
  w.start(1, 1);
  w.run(0.5f);
  GameObject& truck = *w.truck();
  const Vec3 start = truck.transform().position();
  w.engine.input().pressKey("Up");
  w.run(3);
  EXPECT_LT(engine::distance(truck.transform().position(), start), 0.3f)
      << "driven before the clock";
  EXPECT_FALSE(w.hud().isStartTimer);

  press(w, "Return");
  EXPECT_TRUE(w.hud().isStartTimer) << "Enter is the briefing's OK";
  EXPECT_FALSE(active(w, "MissionPopup"));
  w.run(3);
  EXPECT_GT(truck.transform().position().z - start.z, 5) << "the held key drives from OK on";
  w.engine.input().releaseKey("Up");
}

// Level 4:2 starts on a slope: a truck left alone after OK stands where it is instead of rolling
// back off the start of the road.
TEST(KeyboardFlow, ATruckLeftAloneStandsStillOnASlope) {
  test::InGameWorld w;
  w.start(4, 2);
  w.acceptBriefing();
  w.run(0.5f);
  GameObject& truck = *w.truck();
  const Vec3 start = truck.transform().position();
  w.run(6);
  EXPECT_LT(engine::distance(truck.transform().position(), start), 0.3f);
  // And it still drives off and backs up when asked.
  w.engine.input().pressKey("Down");
  w.run(2);
  w.engine.input().releaseKey("Down");
  EXPECT_GT(engine::distance(truck.transform().position(), start), 1) << "reverse";
}

TEST(KeyboardFlow, APauseGivesTheTruckAndItsLoadTheirMotionBack) {
  test::InGameWorld w;
  w.start(1, 1);
  w.acceptBriefing();
  GameObject& truck = *w.truck();
  auto& car = *truck.getComponent<vehicle::CarController>();
  w.engine.input().pressKey("Up");
  w.run(7);
  w.engine.input().releaseKey("Up");
  const float before = car.speedKmh();
  ASSERT_GT(before, 35);
  const std::vector<Vec3> load = loadOnBed(truck);

  press(w, "Escape");
  ASSERT_TRUE(active(w, "PausePage"));
  w.run(2);
  const std::vector<Vec3> paused = loadOnBed(truck);
  for (std::size_t i = 0; i < load.size(); ++i)
    EXPECT_LT(engine::distance(paused[i], load[i]), 0.05f) << "item " << i << " thrown by the stop";

  press(w, "Return");
  EXPECT_FALSE(active(w, "PausePage")) << "Enter resumes";
  EXPECT_NEAR(car.speedKmh(), before, 4) << "the pause cost the speed";
  w.run(2);
  EXPECT_EQ(EnableGoodsInTruck::instance->noOfGoodsFallenDown, 0);
}

// Enter is the way on from each page that has one; a page that is not on screen takes none.
TEST(KeyboardFlow, EnterRetriesAFailedAttemptAndGoesOnFromAComplete) {
  struct Case {
    const char* page;
    const char* outcome;
    const char* leadsTo;  // RETRY goes through the loading screen, NEXT to the level page
  } cases[] = {{"LevelFail", "fail", "Loading"}, {"LevelComplete", "complete", "MainMenu"}};
  for (const Case& c : cases) {
    test::InGameWorld w;
    w.start(1, 1);
    w.acceptBriefing();
    press(w, "Return");
    EXPECT_FALSE(active(w, "PausePage")) << "Enter while driving opens nothing";
    if (std::string(c.outcome) == "fail")
      w.hud().LoadLevelFail();
    else
      w.hud().LoadLevelComplete();
    w.run(6);
    ASSERT_TRUE(active(w, c.page)) << c.page;
    press(w, "Return");
    w.run(1);
    EXPECT_EQ(w.engine.scenes().activeName(), c.leadsTo) << c.page;
  }
}

}  // namespace
