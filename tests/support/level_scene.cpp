/*
 * Builds a synthetic "InGame" scene from LevelSceneOptions and drives it for level tests. The
 * constructor only registers the scenes; start() loads "InGame", which runs build(), so a test
 * sets its level selection in StaticVariables between the two. After that the accessors go through
 * the GameController and HUD instances, and the widget helpers look objects up by path in the
 * engine. Until start() has run there is no controller, HUD or truck to reach.
 */
#include "support/level_scene.h"

#include <gtest/gtest.h>

#include "game/level/enable_goods_in_truck.h"
#include "game/level/finish_point.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_complete.h"
#include "game/level/player_trigger_events.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/ingame_ui.h"
#include "game/traffic/spawn_traffic.h"
#include "game/traffic/sphere_radius.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "platform/vehicle/car_controller.h"
#include "support/vehicle_rig.h"

namespace test {

using engine::GameObject;

LevelScene::LevelScene(LevelSceneOptions options) : options_(std::move(options)) {
  engine.log().setEcho(false);
  engine.addSystem<tween::TweenSystem>();  // the pages' entrances, as in the game
  StaticVariables::resetSession();
  // The callback keeps this pointer and reads options_ when the scene is built, so the object must
  // stay where it is; the deleted copy operations also rule out moving it.
  engine.scenes().add("InGame", [this](engine::Engine& e) { build(e); });
  engine.scenes().add("MainMenu", [](engine::Engine&) {});
  engine.scenes().add("Loading", [](engine::Engine&) {});
}

void LevelScene::start() {
  engine.scenes().loadFirst(engine.scenes().indexOf("InGame"));
}

void LevelScene::frames(int n) {
  test_support::runFrames(engine, n, kFrame);
}

void LevelScene::run(float s) {
  runFor(engine, s);
}

GameController& LevelScene::game() const {
  GameController* g = GameController::instance.get();
  EXPECT_NE(g, nullptr);
  return *g;
}

IngameUIHandler& LevelScene::hud() const {
  IngameUIHandler* h = IngameUIHandler::instance.get();
  EXPECT_NE(h, nullptr);
  return *h;
}

// Unlike game() and hud(), this reports no test failure: null is a valid answer when there is no
// controller or it has no vehicle yet.
GameObject* LevelScene::truck() const {
  GameController* g = GameController::instance.get();
  return g ? g->playerVehicle.get() : nullptr;
}

bool LevelScene::active(std::string_view path) const {
  return shownAt(engine, path);
}

std::string LevelScene::text(std::string_view path) const {
  // Hidden objects are searched too, so a test can read a page that is not up. "<missing>" keeps
  // an absent widget apart from one whose text is empty.
  GameObject* o = engine.findIncludingInactive(path);
  auto* t = o ? o->getComponent<engine::Text>() : nullptr;
  return t ? t->text : "<missing>";
}

void LevelScene::click(std::string_view path) {
  // ASSERT_TRUE returns from this function only; the calling test goes on after the recorded
  // failure.
  ASSERT_TRUE(tapButton(engine, path)) << "no active button " << path;
}

void LevelScene::acceptBriefing() {
  const char* ok = "IngameCanvas/MissionPopup/Panel/OkBtn";
  // Waits at most 60 frames, one second of game time, and runs none if the button is already
  // there. If it never comes, click() fails the test. No frame runs after the click, so the caller
  // has to run one to see what follows.
  for (int i = 0; i < 60 && !engine.find(ok); ++i)
    frames(1);
  click(ok);
}

namespace {

// Makes one truck template with its cargo sets, proximity sphere and waterfall sound inactive. The
// components reach these children through the references stored here, so a new child needs its
// reference set as well.
GameObject& truckTemplate(engine::Engine& e, int index, const LevelSceneOptions& o) {
  GameObject& truck = e.createTemplate("Truck" + std::to_string(index));
  truck.addComponent<engine::RigidBody>().mass = 8000;
  truck.addComponent<engine::BoxCollider>().size = {2.5f, 3, 7};
  truck.addComponent<vehicle::CarController>();
  auto& cargo = truck.addComponent<EnableGoodsInTruck>();
  for (int s = 0; s < o.cargoSets; ++s) {
    GameObject& set = e.createObject("CargoSet" + std::to_string(s), &truck);
    set.setActive(false);
    for (int i = 0; i < o.itemsPerSet; ++i) {
      GameObject& item = e.createObject("Item" + std::to_string(i), &set);
      // Items of a set are spaced one unit apart along negative z: three of them stand at 0, -1
      // and -2.
      item.transform().setLocalPosition({0, 2, -1.0f * i});
      item.addComponent<engine::RigidBody>().mass = 50;
      item.addComponent<engine::BoxCollider>();
      item.addComponent<Goods>();
    }
    cargo.allGoods.emplace_back(&set);
  }
  auto& triggers = truck.addComponent<PlayerTriggerEvents>();
  GameObject& sphere = e.createObject("ProximitySphere", &truck);
  sphere.setActive(false);
  sphere.addComponent<engine::SphereCollider>().isTrigger = true;
  sphere.addComponent<SphereRadius>().follow = truck;
  triggers.sphere = sphere;
  GameObject& water = e.createObject("WaterfallSound", &truck);
  water.setActive(false);
  water.addComponent<engine::AudioSource>().clip = "waterfall";
  triggers.waterFallSound = water;
  return truck;
}

}  // namespace

// The controller is created first so that its level and vehicle lists can be filled as the objects
// are made. The camera rig has to exist before the HUD, which is handed a pointer to it.
void LevelScene::build(engine::Engine& e) {
  GameController& gc = e.createObject("GameController").addComponent<GameController>();
  for (int t = 1; t <= 4; ++t) {
    GameObject& theme = e.createTemplate("Theme" + std::to_string(t));
    auto& ambient = theme.addComponent<engine::AudioSource>();
    ambient.clip = "ambient";
    ambient.loop = true;
    for (int n = 1; n <= options_.levelsPerTheme; ++n) {
      GameObject& level = e.createObject("Level" + std::to_string(t) + "_" + std::to_string(n));
      level.setActive(false);
      auto& d = level.addComponent<LevelDetails>();
      d.levelTheme = theme;
      // The colour depends on theme and level, so a test can tell whose settings were applied:
      // theme 2, level 3 gives (0.2, 0.2, 0.03).
      d.theme_SkyColor = engine::Color(0.1f * t, 0.2f, 0.01f * n, 1);
      d.theme_skybox = "sky" + std::to_string(t);
      d.levelTime = 90;
      d.levelReward = 200;
      d.star1_Time = 60;
      d.star2_Time = 30;
      GameObject& spawn = e.createObject("Spawn", &level);
      // Theme 2, level 3 spawns at (200, 1, 30), and its finish stands at (200, 0, 530), 500
      // further along z.
      spawn.transform().setPosition({100.0f * t, 1, 10.0f * n});
      spawn.transform().setEulerAngles({0, 90, 0});
      d.playerSpawnPos = spawn;
      GameObject& finish = e.createObject("FinishPoint", &level);
      finish.setTag("LCTrigger");
      finish.transform().setPosition({100.0f * t, 0, 10.0f * n + 500});
      finish.addComponent<engine::BoxCollider>().isTrigger = true;
      auto& marker = finish.addComponent<FinishPoint>();
      marker.cylinder = e.createObject("Cylinder", &finish);
      // Runs when the level is complete, so the callback can override any value set above, and
      // before the level enters the controller's list.
      if (options_.level) options_.level(d, t, n);
      // Appending in order puts level n at index n - 1 of its theme's list.
      gc.levelsOf(t)->emplace_back(&level);
    }
  }
  for (int i = 0; i < options_.trucks; ++i)
    gc.myVehicles.emplace_back(&truckTemplate(e, i, options_));
  if (options_.traffic) e.createObject("Traffic").addComponent<SpawnTraffic>();
  if (options_.world) options_.world(e);

  GameObject& rig = e.createObject("KavoCamera");
  e.createObject("Camera", &rig).addComponent<engine::Camera>();
  e.createObject("Snow", &rig).setActive(false);
  scenes::buildIngameUi(e, &rig);
}

}  // namespace test
