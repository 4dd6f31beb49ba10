/*
 * Fills the engine's scene list with builders and holds the two caches they draw on, one for the
 * driving content and one for the engagement settings. Each cache loads on its first request and
 * answers later ones from memory. The registered lambdas own the caches through shared pointers,
 * so these outlive addGameScenes, and the menu and the driving scene get the same assets whichever
 * is built first.
 */
#include "game/scenes/game_scenes.h"

#include <memory>
#include <optional>
#include <utility>

#include "game/progress/static_variables.h"
#include "game/scenes/ingame_assets.h"
#include "game/scenes/ingame_ui.h"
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

  // Null means the content was rejected. `failed` remembers that outcome, so a later build neither
  // reads the files again nor repeats the log lines. The pointer stays good while this object
  // holds `assets`.
  const InGameAssets* load(engine::Engine& e) {
    if (!assets && !failed) {
      InGameAssetsResult loaded = loadInGameAssets(dir);
      for (const std::string& w : loaded.warnings)
        e.log().info("content: " + w);
      if (!loaded.assets) e.log().error("content: " + loaded.error + "; no level can load");
      if (loaded.assets)
        for (const auto& f : loaded.assets->content.levelFaults)
          e.log().error("content: " + f.error + "; " +
                        (f.number ? "level " + std::to_string(f.theme) + "-" +
                                        std::to_string(f.number) + " cannot be played"
                                  : "its levels cannot be played"));
      // Read before the move, which empties loaded.assets and would make every load look failed.
      failed = !loaded.assets;
      assets = std::move(loaded.assets);
    }
    return assets.get();
  }

  void build(engine::Engine& e) {
    const int theme = StaticVariables::currentThemeNumber;
    const int* chosen = StaticVariables::themeLevel(theme);
    const int number = chosen ? *chosen : 0;
    // load() has to come first: it fills `assets`, which the other two tests dereference.
    if (load(e) && assets->content.level(theme, number) && assets->content.theme(theme)) {
      buildInGameScene(e, *assets, options);
      return;
    }
    // The chosen level cannot be played; the others still can, from the menu.
    const std::string why =
        !assets ? "the content was rejected" : assets->content.levelFault(theme, number);
    e.log().error("InGame: level " + std::to_string(theme) + "-" + std::to_string(number) +
                  " did not load (" + (why.empty() ? "no such level" : why) +
                  "); showing the way back to the menu");
    buildLevelNotLoadedUi(e);
    // buildInGameScene did not run, so it created no AutopilotRun to pass on onResult; the failure
    // has to be reported from here.
    if (options.autopilot && options.onResult) {
      AutopilotResult r;
      r.error = "level " + std::to_string(theme) + "-" + std::to_string(number) +
                " did not load (see the log)";
      options.onResult(r);
    }
  }
};

// The engagement settings of the same folder, read once per launch: the configuration scene and
// every later menu build share them.
struct EngagementSource {
  std::string dir;
  std::optional<content::EngagementSheet> sheet;

  const content::EngagementSheet& load(engine::Engine& e) {
    // Assigned only once, so references handed out earlier stay valid.
    if (!sheet) sheet = engagementSheet(e, dir);
    return *sheet;
  }
};

}  // namespace

void addGameScenes(engine::Engine& engine, GameScenesOptions options) {
  auto source = std::make_shared<InGameSource>();
  source->dir = options.assetsDir.empty() ? engine::assetsDir().string() : options.assetsDir;
  source->options = std::move(options.inGame);
  auto engagement = std::make_shared<EngagementSource>();
  engagement->dir = source->dir;
  engine.scenes().add("Splash", buildSplashScene);
  engine.scenes().add("GameConfiguration",
                      [configuration = options.configuration, engagement](engine::Engine& e) {
                        buildConfigScene(e, configuration, engagement->load(e));
                      });
  // After rejected content the menu builder receives a null asset pointer.
  engine.scenes().add("MainMenu", [source, engagement](engine::Engine& e) {
    buildMainMenuScene(e, source->load(e), engagement->load(e));
  });
  engine.scenes().add("Loading", buildLoadingScene);
  engine.scenes().add("InGame", [source](engine::Engine& e) { source->build(e); });
}

}  // namespace scenes
