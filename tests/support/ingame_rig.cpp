#include "support/ingame_rig.h"

#include <cmath>
#include <cstdio>

#include "app/standard_systems.h"
#include "game/level/game_controller.h"
#include "game/level/ingame_ui_handler.h"
#include "game/level/level_complete.h"
#include "game/progress/static_variables.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/launch_scenes.h"
#include "game/scenes/level_start.h"
#include "game/scenes/menu_scene.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"

namespace test {

std::shared_ptr<const scenes::InGameAssets> shippedInGameAssets() {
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
  prefs_ = engine::PreferenceStore::open(dir_ / "prefs.sqlite", engine.log());
  engine.setPrefs(prefs_.get());
  StaticVariables::bindStore(prefs_.get());
  StaticVariables::resetSession();
  app::addStandardSystems(engine, app::AudioOutput::Silent);
  engine.scenes().add("InGame", [assets, options](engine::Engine& e) {
    if (assets) scenes::buildInGameScene(e, *assets, options);
  });
  engine.scenes().add("MainMenu", [assets](engine::Engine& e) {
    scenes::buildMainMenuScene(e, assets.get(),
                               scenes::engagementSheet(e, engine::assetsDir().string()));
  });
  engine.scenes().add("Loading", scenes::buildLoadingScene);
}

InGameRig::~InGameRig() {
  StaticVariables::bindStore(nullptr);
}

void InGameRig::start(int theme, int level, GameConfigs::NetworkReachability network) {
  StaticVariables::selectLevel(theme, level);
  scenes::createConfigurationObjects(engine, network);
  engine.scenes().loadFirst(engine.scenes().indexOf("InGame"));
  frames(1);
}

void InGameRig::frames(int n) {
  for (int i = 0; i < n; ++i)
    engine.runFrame(kInGameFrame);
}

void InGameRig::run(float seconds) {
  frames(static_cast<int>(std::ceil(seconds / kInGameFrame - 1e-3f)));
}

bool InGameRig::tap(std::string_view path) {
  engine::GameObject* o = engine.find(path);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->click();
}

bool InGameRig::acceptBriefing() {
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
