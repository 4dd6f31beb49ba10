// Cargo Haul: which systems and backends run, and the headless, window and autopilot loops.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/allocator.h"
#include "app/app.h"
#include "app/standard_systems.h"
#include "game/progress/static_variables.h"
#include "game/scenes/configuration_objects.h"
#include "game/scenes/game_scenes.h"
#include "game/ui/save_warning.h"
#include "platform/ads/desktop_ad_service.h"
#include "platform/clock/device_clock.h"
#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/launch_clock.h"
#include "platform/core/sprite_sink.h"
#include "platform/notifications/desktop_notifications.h"
#include "platform/share/share_sheet.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/url/url_opener.h"
#include "platform/web/download.h"
#include "platform/web/network.h"
#include "platform/window/game_window.h"

namespace app {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
// An autopilot run reports long before this; past it the loop gives up (simulated seconds).
constexpr float kAutopilotHardLimit = 3600;

// The main configuration document of the bundled content.
constexpr const char* kBundledMainDocument = "adsetup.xml";

// The network test follows --network; "auto" asks the network interfaces at every test. The
// remote configuration is the bundled sample content unless --config-url names another main
// document.
scenes::ConfigurationSettings configurationFrom(const CommandLine& cl) {
  using Reach = GameConfigs::NetworkReachability;
  scenes::ConfigurationSettings s;
  s.network = cl.network == "on" ? Reach::ReachableViaLocalAreaNetwork : Reach::NotReachable;
  if (cl.network == "auto")
    s.probe = [] {
      return web::localNetworkUp() ? Reach::ReachableViaLocalAreaNetwork : Reach::NotReachable;
    };
  const std::string bundled = web::fileUrl(engine::contentDir());
  s.contentHosts = {bundled, bundled};
  s.xmlLink = cl.configUrl.empty() ? bundled + "/" + kBundledMainDocument : cl.configUrl;
  return s;
}

// Frames until the game asks to quit (the autopilot has reported) or the limit passes.
void runUntilQuit(engine::Engine& engine) {
  const int frames = static_cast<int>(kAutopilotHardLimit / kHeadlessFrame);
  for (int i = 0; i < frames && !engine.quitRequested(); ++i)
    engine.runFrame(kHeadlessFrame);
}

int runHeadless(engine::Engine& engine, const CommandLine& cl) {
  engine::Console console(engine,
                          {[&] { engine.runFrame(kHeadlessFrame); }, nullptr, kHeadlessFrame});
  if (cl.autopilot && cl.script.empty()) {
    // The autopilot plays on its own: no console, nothing read from stdin.
    runUntilQuit(engine);
    return 0;
  }
  return console.runScript(cl.script.empty() ? "-" : cl.script, std::cout, std::cerr);
}

}  // namespace

int run(const CommandLine& cl) {
  tuneAllocator();
  engine::Engine::Options options;
  options.seed = cl.seed;
  options.dataDir =
      cl.dataDir.empty() ? engine::defaultDataDir() : std::filesystem::path(cl.dataDir);
  if (cl.listNotifications) {
    const engine::LocaleClock clock;
    return notifications::listPending(options.dataDir, clock, std::cout) ? 0 : 1;
  }
  engine::Engine engine(options);

  // One game per data folder: a second one would write its copy of the progress over ours.
  engine::FolderLock lock;
  if (engine::ensureDir(engine.dataDir(), engine.log()))
    lock = engine::FolderLock::take(engine.dataDir(), engine.log());
  if (lock.state() == engine::FolderLock::State::HeldByOther) {
    std::fprintf(stderr, "Cargo Haul is already running with this data folder (%s)\n",
                 engine.dataDir().c_str());
    return 1;
  }

  auto prefs = openPreferences(engine);
  if (!prefs->persistent()) {
    // The store has said why in the log; the player hears it once too.
    engine::GameObject& notice = engine.createObject("SaveWarning");
    notice.addComponent<SaveWarning>();
    engine.dontDestroyOnLoad(notice);
  }

  // A headless run hears nothing and sees nothing: sounds are only their lengths and
  // downloaded pictures only their sizes.
  app::addStandardSystems(engine, cl.headless ? app::AudioOutput::Silent : app::AudioOutput::Device,
                          cl.headless ? app::PictureUse::SizesOnly : app::PictureUse::Drawn);
  // The device's services. Headless runs open no browser, share into a clipboard of their own
  // and show no desktop notifications; the reminders are still kept, so a scripted run can list
  // them.
  const auto& clock = engine.addSystem<engine::LocaleClock>();
  if (cl.headless) {
    engine.addSystem<engine::RecordingUrlOpener>();
    engine.addSystem<engine::MemoryShareSheet>();
  } else {
    engine.addSystem<engine::SystemUrlOpener>();
    engine.addSystem<engine::ClipboardShareSheet>();
  }
  engine.addSystem<notifications::DesktopNotificationService>(
      engine.dataDir(), clock, engine.log(),
      cl.headless ? nullptr : notifications::makeSystemPresenter(engine.log()));
  engine.addSystem<ads::DesktopAdService>(
      engine, ads::DesktopAdSettings{cl.adFill, cl.adDelay, cl.adVideo, cl.seed});

  scenes::GameScenesOptions sceneOptions;
  std::optional<scenes::AutopilotResult> result;
  sceneOptions.inGame.devKeys = cl.devKeys;
  if (cl.autopilot) {
    sceneOptions.inGame.autopilot = true;
    if (cl.keyDriver)
      sceneOptions.inGame.keyDriver =
          scenes::KeyDriverSettings{cl.driverRate, cl.driverReaction, cl.driverNoise, cl.seed};
    sceneOptions.inGame.onResult = [&](const scenes::AutopilotResult& r) {
      result = r;
      engine.requestQuit();
    };
  }
  sceneOptions.configuration = configurationFrom(cl);
  scenes::addGameScenes(engine, sceneOptions);

  if (cl.levelTheme != 0) {
    // Straight into a level, as the level page would have chosen it, with what the
    // configuration scene would have left behind.
    scenes::createConfigurationObjects(engine, sceneOptions.configuration);
    StaticVariables::selectLevel(cl.levelTheme, cl.levelNumber);
    engine.scenes().loadFirst(engine.scenes().indexOf("InGame"));
  } else {
    engine.scenes().loadFirst(0);
  }

  // An autopilot run ends with its result line (or why there is none) and the exit status.
  auto report = [&](int rc) {
    if (!cl.autopilot || rc != 0) return rc;
    if (!result && !engine.quitRequested()) runUntilQuit(engine);  // the script ended first
    if (!result) {
      std::fprintf(stderr, "cargohaul: the autopilot run ended without an outcome\n");
      return 1;
    }
    if (!result->error.empty()) {
      std::fprintf(stderr, "cargohaul: autopilot: %s\n", result->error.c_str());
      return 1;
    }
    std::printf("%s\n", result->line().c_str());
    std::fflush(stdout);
    return 0;
  };

  int rc = 0;
  bool played = false;
  if (!cl.headless) {
    engine.log().info({"start-up: game set up at ",
                       std::to_string(std::lround(engine::millisecondsSinceLaunch())), " ms"});
    engine::GameWindowOptions wo = gameWindowOptions(engine);
    wo.fullscreen = cl.fullscreen;
    wo.width = cl.width;
    wo.height = cl.height;
    if (auto window = engine::GameWindow::open(engine, wo)) {
      rc = window->run(cl.script, report);
      played = true;
    } else {
      std::fprintf(stderr, "cargohaul: no display, running headless\n");
    }
  }
  if (!played) {
    // No renderer: downloaded pictures keep only their sizes.
    engine.addSystem<engine::SpriteSizes>();
    rc = report(runHeadless(engine, cl));
  }
  StaticVariables::bindStore(nullptr);
  return rc;
}

}  // namespace app
