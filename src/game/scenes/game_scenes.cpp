#include "game/scenes/game_scenes.h"

#include <memory>
#include <utility>

#include "game/scenes/ingame_assets.h"
#include "game/scenes/launch_scenes.h"
#include "game/scenes/menu_scene.h"
#include "platform/core/engine.h"
#include "platform/storage/storage.h"

namespace scenes {

namespace {

// The driving scene's content, made on first use and shared by every later build.
struct InGameSource {
  std::string dir;
  InGameOptions options;
  std::shared_ptr<const InGameAssets> assets;
  bool failed = false;

  const InGameAssets* load(engine::Engine& e) {
    if (!assets && !failed) {
      InGameAssetsResult loaded = loadInGameAssets(dir);
      for (const std::string& w : loaded.warnings)
        e.log().info("content: " + w);
      if (!loaded.assets) e.log().error("content: " + loaded.error + "; the level cannot load");
      failed = !loaded.assets;
      assets = std::move(loaded.assets);
    }
    return assets.get();
  }

  void build(engine::Engine& e) {
    if (load(e)) {
      buildInGameScene(e, *assets, options);
    } else if (options.autopilot && options.onResult) {
      AutopilotResult r;
      r.error = "the content in " + dir + " was rejected (see the log)";
      options.onResult(r);
    }
  }
};

}  // namespace

void addGameScenes(engine::Engine& engine, GameScenesOptions options) {
  auto source = std::make_shared<InGameSource>();
  source->dir = options.assetsDir.empty() ? engine::assetsDir().string() : options.assetsDir;
  source->options = std::move(options.inGame);
  engine.scenes().add("Splash", buildSplashScene);
  engine.scenes().add("GameConfiguration",
                      [configuration = options.configuration](engine::Engine& e) {
                        buildConfigScene(e, configuration);
                      });
  engine.scenes().add("MainMenu",
                      [source](engine::Engine& e) { buildMainMenuScene(e, source->load(e)); });
  engine.scenes().add("Loading", buildLoadingScene);
  engine.scenes().add("InGame", [source](engine::Engine& e) { source->build(e); });
}

}  // namespace scenes
