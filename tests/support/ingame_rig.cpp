/*
 * Builds an engine with silent audio and the game's scenes registered by name, then drives it
 * frame by frame for tests. The constructor only registers scenes; start picks the level, creates
 * the configuration objects and loads the in-game scene, so it comes before taps and lookups. The
 * truck and level are found through the global GameController, not held by the rig.
 */
#include "support/ingame_rig.h"

#include <cstdio>

#include "app/standard_systems.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_complete.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/launch_scenes.h"
#include "game/scenes/menu_scene.h"
#include "platform/storage/storage.h"
#include "support/vehicle_rig.h"

namespace test {

std::shared_ptr<const scenes::InGameAssets> shippedInGameAssets() {
  // The content is loaded once per process and shared. A failed load is kept as well: later calls
  // return the same null pointer without trying again.
  static const std::shared_ptr<const scenes::InGameAssets> assets = [] {
    scenes::InGameAssetsResult r = scenes::loadInGameAssets(std::string(CH_SOURCE_DIR) + "/assets");
    if (!r.assets) std::fprintf(stderr, "shipped content rejected: %s\n", r.error.c_str());
    return r.assets;
  }();
  return assets;
}

InGameRig::InGameRig(std::shared_ptr<const scenes::InGameAssets> assets,
                     scenes::InGameOptions options) {
  engine.log().setEcho(false);
  StaticVariables::resetSession();
  app::addStandardSystems(engine, app::AudioOutput::Silent);
  // The callbacks hold their own copy of the shared pointer, so the content lives as long as they
  // do. With null assets this scene is left empty.
  engine.scenes().add("InGame", [assets, options](engine::Engine& e) {
    if (assets) scenes::buildInGameScene(e, *assets, options);
  });
  engine.scenes().add("MainMenu", [assets](engine::Engine& e) {
    scenes::buildMainMenuScene(e, assets.get(),
                               scenes::engagementSheet(e, engine::assetsDir().string()));
  });
  engine.scenes().add("Loading", scenes::buildLoadingScene);
}

void InGameRig::start(int theme, int level, GameConfigs::NetworkReachability network) {
  StaticVariables::selectLevel(theme, level);
  // A returning player, who has accepted the user agreement: the ads may come.
  if (StaticVariables::SessionCount() == 0) StaticVariables::SessionCount(1);
  scenes::createConfigurationObjects(engine, network);
  // The level choice, session count and configuration objects must be in place before the scene is
  // built from them.
  engine.scenes().loadFirst(engine.scenes().indexOf("InGame"));
  frames(1);
}

void InGameRig::frames(int n) {
  test_support::runFrames(engine, n, kFrame);
}

void InGameRig::run(float seconds) {
  runFor(engine, seconds);
}

bool InGameRig::tap(std::string_view path) {
  return tapButton(engine, path);
}

bool InGameRig::acceptBriefing() {
  // The frame runs whether or not the button was hit, so a false result still advances the game.
  const bool tapped = tap("IngameCanvas/MissionPopup/Panel/OkBtn");
  frames(1);
  return tapped;
}

engine::GameObject* InGameRig::truck() const {
  GameController* g = GameController::instance.get();
  return g ? g->playerVehicle.get() : nullptr;
}

engine::GameObject* InGameRig::level() const {
  GameController* g = GameController::instance.get();
  return g ? g->currentLevelObj.get() : nullptr;
}

}  // namespace test
