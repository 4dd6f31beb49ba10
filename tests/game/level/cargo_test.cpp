/*
 * Follows the cargo from loading to the outcome of a level: which set a theme shows, when lost
 * items fail the level, and what the finish then does. Loaded starts a level and waits until the
 * goods are in the truck; the tests then dispatch contacts and triggers themselves, so falls
 * happen at exact moments. The level must be selected before the scene starts. Timings are checked
 * in pairs, just before and just after the expected moment.
 */
#include <gtest/gtest.h>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/finish_point.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "support/level_scene.h"

namespace {

using engine::GameObject;

// The truck of the running level with its cargo loaded (0.2 s after the truck's start).
struct Loaded {
  test::LevelScene scene;
  GameObject* ground = nullptr;
  GameObject* rocks = nullptr;

  // Half a second is well past the 0.2 s delay, so the goods list is filled when the constructor
  // returns.
  explicit Loaded(int theme, int itemsPerSet = 3) : scene(options(itemsPerSet)) {
    StaticVariables::selectLevel(theme, 1);
    scene.start();
    scene.run(0.5f);
    ground = scene.engine.find("Ground");
    rocks = scene.engine.find("Rocks");
  }
  // Static because it runs in the initializer list, where it supplies the argument for building
  // the scene member.
  static test::LevelSceneOptions options(int itemsPerSet) {
    test::LevelSceneOptions o;
    o.itemsPerSet = itemsPerSet;
    o.world = [](engine::Engine& e) {
      // The tags decide what counts as a fall, so the world needs one object of each kind for the
      // items to touch.
      e.createObject("Ground").setTag("Ground");
      e.createObject("Rocks").setTag("SideRocks");
    };
    return o;
  }
  EnableGoodsInTruck& cargo() { return *EnableGoodsInTruck::instance; }
  // The index is checked by at, so a test that runs before the cargo is loaded gets an exception
  // instead of a stray pointer.
  GameObject& item(std::size_t i) { return *cargo().myGoodsList.at(i); }
  // Reports the contact directly, with no physics needed to bring the two objects together.
  void touch(GameObject& item, GameObject& other) {
    engine::Contact c;
    c.other = &other;
    scene.engine.dispatchContactBegin(item, c);
  }
  void enter(GameObject& zone) {
    scene.engine.dispatchTrigger(*scene.truck(), zone, engine::Engine::TriggerPhase::Enter);
  }
  GameObject& finish() { return *scene.game().currentLevelObj->findChild("FinishPoint"); }
  bool failPage() { return scene.active("IngameCanvas/LevelFail"); }
};

// Which cargo set the truck shows, or -1.
int shownSet(GameObject& truck) {
  int shown = -1;
  for (std::size_t i = 0; i < truck.childCount(); ++i) {
    const std::string& name = truck.child(i)->name();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The number follows the eight letters, so "CargoSet5" gives 5.
    if (name.rfind("CargoSet", 0) == 0 && truck.child(i)->activeSelf()) {
      EXPECT_EQ(shown, -1) << "two cargo sets shown";
      shown = std::stoi(name.substr(8));
    }
  }
  return shown;
}

TEST(CargoTest, EachThemeCarriesItsOwnCargoSets) {
  struct Case {
    int theme, first, end;
  };
  // The end is exclusive: themes 1 and 3 draw set 5 or 6, themes 2 and 4 sets 0 to 4. Twelve seeds
  // vary the draw within the range.
  for (const Case c : {Case{1, 5, 7}, Case{2, 0, 5}, Case{3, 5, 7}, Case{4, 0, 5}}) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      test::LevelScene scene;
      scene.engine.random().seed(seed);
      StaticVariables::selectLevel(c.theme, 1);
      scene.start();
      // The two steps lie around the 0.2 s delay, at 0.15 s and 0.3 s.
      scene.run(0.15f);
      EXPECT_EQ(shownSet(*scene.truck()), -1) << "cargo shows before 0.2 s";
      scene.run(0.15f);
      const int set = shownSet(*scene.truck());
      EXPECT_GE(set, c.first) << "theme " << c.theme << " seed " << seed;
      EXPECT_LT(set, c.end) << "theme " << c.theme << " seed " << seed;
      auto& goods = EnableGoodsInTruck::instance->myGoodsList;
      ASSERT_EQ(goods.size(), 3u);
      EXPECT_EQ(goods[0]->name(), "Item0");
      EXPECT_EQ(goods[2]->name(), "Item2");
    }
  }
}

TEST(CargoTest, FewerThanSixSetsLeaveThemesOneAndThreeWithoutCargo) {
  test::LevelSceneOptions o;
  // Five sets have the numbers 0 to 4, so nothing is left in the range that theme 3 draws from.
  // The level still starts, with an empty truck and a log entry.
  o.cargoSets = 5;
  test::LevelScene scene(o);
  StaticVariables::selectLevel(3, 1);
  scene.start();
  scene.run(0.5f);
  EXPECT_EQ(shownSet(*scene.truck()), -1);
  EXPECT_TRUE(EnableGoodsInTruck::instance->myGoodsList.empty());
  EXPECT_TRUE(scene.engine.log().contains("EnableGoodsInTruck: 5 cargo sets, theme 3 needs"));
}

TEST(CargoTest, SecondFallFailsFourSecondsLaterAndOnlyOnce) {
  Loaded level(1, 4);
  level.scene.acceptBriefing();
  GameObject& first = level.item(0);
  level.touch(first, *level.ground);
  EXPECT_EQ(level.cargo().noOfGoodsFallenDown, 1);
  EXPECT_EQ(first.parent(), nullptr) << "a fallen item stays where it fell";
  EXPECT_TRUE(first.getComponent<Goods>()->isFellDown);
  // Touching the ground or the rocks again counts nothing.
  level.touch(first, *level.rocks);
  level.touch(first, *level.ground);
  EXPECT_EQ(level.cargo().noOfGoodsFallenDown, 1);
  // Anything but ground or rocks is not a fall.
  level.touch(level.item(1), level.finish());
  EXPECT_EQ(level.cargo().noOfGoodsFallenDown, 1);
  // Six seconds is longer than the four-second delay, so a fail wrongly started by the first fall
  // would show here.
  level.scene.run(6);
  EXPECT_FALSE(level.failPage()) << "one fallen item never fails the level";

  level.touch(level.item(1), *level.rocks);
  level.scene.run(1);
  level.touch(level.item(2), *level.ground);
  level.scene.run(1);
  level.touch(level.item(3), *level.ground);
  EXPECT_EQ(level.cargo().noOfGoodsFallenDown, 4);
  // The second fall was 2 s ago, so this reaches 3.9 s and the next step 4.1 s. The falls in
  // between do not move the moment.
  level.scene.run(1.9f);
  EXPECT_FALSE(level.failPage());
  level.scene.run(0.2f);
  EXPECT_TRUE(level.failPage());
  EXPECT_FALSE(level.scene.truck()->activeSelf());
  EXPECT_FALSE(level.scene.hud().isStartTimer);
  // The later falls' requests find the fail already asked for.
  level.scene.hud().levelFailObj->setActive(false);
  // The third and fourth falls came 1 s and 2 s after the second, so their requests would be due
  // at 5 s and 6 s. Running on to 7.1 s covers both, and the hidden page must stay hidden.
  level.scene.run(3);
  EXPECT_FALSE(level.failPage());
}

TEST(CargoTest, FinishWithMoreThanTwoItemsLostFailsTwoSecondsLater) {
  Loaded level(2);
  for (std::size_t i = 0; i < 3; ++i)
    level.touch(level.item(i), *level.ground);
  // The finish comes 0.5 s after the falls, so the page appears by 2.6 s. The second fall alone
  // would not bring it until 4 s, which shows that the finish caused it.
  level.scene.run(0.5f);
  level.enter(level.finish());
  level.scene.run(1.9f);
  EXPECT_FALSE(level.failPage());
  level.scene.run(0.2f);
  EXPECT_TRUE(level.failPage());
  EXPECT_FALSE(level.scene.engine.log().contains("Collected all checkpoints"));
}

TEST(CargoTest, FinishShortlyAfterTheSecondFallShowsBothOutcomes) {
  Loaded level(4);
  level.touch(level.item(0), *level.ground);
  level.touch(level.item(1), *level.ground);
  level.scene.run(1);
  // Two lost items are still accepted at the finish, but the fail from the second fall keeps
  // running. Counted from that fall, the finish is at 1 s, the fail page at 4 s and the complete
  // page at 6 s.
  level.enter(level.finish());
  EXPECT_TRUE(level.scene.engine.log().contains("Collected all checkpoints:: Load LevelComplete"));
  EXPECT_TRUE(level.scene.active("IngameCanvas/PreLevelComplete"));
  level.scene.run(2.9f);
  EXPECT_FALSE(level.failPage());
  level.scene.run(0.2f);
  EXPECT_TRUE(level.failPage()) << "4 s after the second fall";
  EXPECT_FALSE(level.scene.active("IngameCanvas/LevelComplete"));
  level.scene.run(2);
  EXPECT_TRUE(level.scene.active("IngameCanvas/LevelComplete")) << "5 s after the finish";
}

TEST(CargoTest, FinishMarkerDisappearsForGoodWhenTheTruckComesNear) {
  Loaded level(1);
  GameObject& finish = level.finish();
  GameObject& cylinder = *finish.findChild("Cylinder");
  GameObject& truck = *level.scene.truck();
  // The limit lies between the two distances: at 40.5 units the marker stays, at 39.5 it goes.
  // Moving the truck 300 units away afterwards shows that it is not switched on again.
  truck.transform().setPosition(finish.transform().position() + engine::Vec3{0, 0, -40.5f});
  level.scene.frames(2);
  EXPECT_TRUE(cylinder.activeSelf());
  truck.transform().setPosition(finish.transform().position() + engine::Vec3{0, 0, -39.5f});
  level.scene.frames(1);
  EXPECT_FALSE(cylinder.activeSelf());
  truck.transform().setPosition(finish.transform().position() + engine::Vec3{0, 0, -300});
  level.scene.frames(2);
  EXPECT_FALSE(cylinder.activeSelf());
}

}  // namespace
