// The game as main runs it, on a throw-away data folder, in a real window without vsync: the
// set-up the window benchmarks share. Each bench adds the systems and scenes in its own order
// between the constructor and openWindow().
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "app/standard_systems.h"
#include "game/content/content.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/game_scenes.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/window/game_window.h"
#include "support/temp_dir.h"

namespace bench {

class WindowGame {
 public:
  // A quiet engine on the folder, its preferences opened as main opens them.
  WindowGame() {
    engine.log().setEcho(false);
    prefs = app::openPreferences(engine);
  }
  ~WindowGame() {
    window.reset();
    StaticVariables::bindStore(nullptr);
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // The silent standard systems, then `extraSystems` (if any), then the game's scenes.
  void addGame(scenes::GameScenesOptions options,
               const std::function<void(engine::Engine&)>& extraSystems = {}) {
    app::addStandardSystems(engine, app::AudioOutput::Silent);
    if (extraSystems) extraSystems(engine);
    scenes::addGameScenes(engine, std::move(options));
  }

  // Level `theme`:`level` loaded as `--level T:L` loads it (no network).
  void startLevel(int theme, int level) {
    StaticVariables::selectLevel(theme, level);
    scenes::createConfigurationObjects(engine, GameConfigs::NetworkReachability::NotReachable);
    engine.scenes().loadFirst(engine.scenes().indexOf("InGame"));
  }

  // False, with "<bench>: no window or GL ES 3 context, skipped" printed, when it does not open.
  bool openWindow(const char* bench) {
    engine::GameWindowOptions wo = app::gameWindowOptions(engine);
    wo.vsync = false;
    window = engine::GameWindow::open(engine, wo);
    if (!window) std::printf("%s: no window or GL ES 3 context, skipped\n", bench);
    return window != nullptr;
  }

  test::TempDir data;
  engine::Engine engine{optionsOn(data)};
  std::unique_ptr<engine::PreferenceStore> prefs;
  std::unique_ptr<engine::GameWindow> window;

 private:
  static engine::Engine::Options optionsOn(const test::TempDir& dir) {
    engine::Engine::Options o;
    o.dataDir = dir.path();
    return o;
  }
};

// The scenes as `--autopilot` sets them: the autopilot drives, its result is not needed.
inline scenes::GameScenesOptions autopilotScenes() {
  scenes::GameScenesOptions o;
  o.inGame.autopilot = true;
  o.inGame.onResult = [](const scenes::AutopilotResult&) {};
  return o;
}

// The busiest level of the shipped content; none, with "<bench>: content rejected: ..."
// printed, when the content does not load.
inline std::optional<content::LevelRef> busiestShippedLevel(const char* bench) {
  auto content = content::loadContent(engine::assetsDir().string());
  if (!content.ok()) {
    std::printf("%s: content rejected: %s\n", bench, content.error.c_str());
    return std::nullopt;
  }
  return content::busiestLevel(*content.value);
}

}  // namespace bench
