// A banner's cost in the driving scene: the busiest level in a real 1280x720 window, played by
// the autopilot, with the desktop test-ad service's standard banner at the bottom. The banner is
// shown and hidden in alternating blocks of frames over the same stretch of road, so both sides
// see the same traffic; reports per side the median frame time and the draw calls, their ratios,
// and the heap allocations per frame while the banner shows (target 0).
//
//   ad_banner_bench [--rounds N]
//
// Frames advance the game by a fixed 1/60 s; times are wall-clock. The first frames after each
// switch are not measured (the render lists are rebuilt once when the banner comes or goes).
// Needs a display (run under xvfb-run); without one it says so and exits 0.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "app/standard_systems.h"
#include "game/content/content.h"
#include "game/progress/static_variables.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/level_start.h"
#include "platform/ads/test_ad_service.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"

namespace {

using test::displayAvailable;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kWarmup = 360;  // the level's opening (see window_bench)
constexpr int kBlock = 12;    // frames per block
constexpr int kSettle = 4;    // frames after a switch that are not measured

struct Side {
  std::vector<double> ms, calls;
  std::size_t allocations = 0;
  double median() const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : s[s.size() / 2];
  }
  double meanCalls() const {
    double sum = 0;
    for (double c : calls)
      sum += c;
    return calls.empty() ? 0 : sum / static_cast<double>(calls.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // wall-clock with a GPU: no callgrind
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(4, std::atoi(argv[++i]));
  }
  if (!displayAvailable()) {
    std::printf("ad_banner_bench: no display available, skipped (run under xvfb-run)\n");
    return 0;
  }
  auto content = content::loadContent(engine::assetsDir().string());
  if (!content.ok()) {
    std::printf("ad_banner_bench: content rejected: %s\n", content.error.c_str());
    return 1;
  }
  const content::LevelRef busiest = content::busiestLevel(*content.value);

  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("ad_banner_bench_" + std::to_string(::getpid()));
  int rc = 0;
  {
    engine::Engine::Options options;
    options.dataDir = data;
    engine::Engine e(options);
    e.log().setEcho(false);
    auto prefs = app::openPreferences(e);
    app::addStandardSystems(e, app::AudioOutput::Silent);
    auto& ads = e.addSystem<ads::TestAdService>(e, ads::TestAdSettings{1, 0, 5, 1});
    scenes::GameScenesOptions sceneOptions;
    sceneOptions.inGame.autopilot = true;
    sceneOptions.inGame.onResult = [](const scenes::AutopilotResult&) {};
    scenes::addGameScenes(e, sceneOptions);
    StaticVariables::selectLevel(busiest.theme, busiest.number);
    // The configuration objects bring the ad adapter, which loads and shows the banner.
    scenes::createConfigurationObjects(e, GameConfigs::NetworkReachability::NotReachable);
    e.scenes().loadFirst(e.scenes().indexOf("InGame"));

    engine::GameWindowOptions wo = app::gameWindowOptions(e);
    wo.vsync = false;
    auto window = engine::GameWindow::open(e, wo);
    if (!window) {
      std::printf("ad_banner_bench: no window or GL ES 3 context, skipped\n");
      StaticVariables::bindStore(nullptr);
      return 0;
    }
    engine::Renderer& renderer = window->renderer();
    for (int f = 0; f < kWarmup; ++f)
      window->frame(kFrame);
    engine::GameObject* banner = e.findIncludingInactive("TestAds/TestBanner");
    if (!banner || !banner->activeInHierarchy()) {
      std::printf("ad_banner_bench: the banner did not show\n");
      rc = 1;
    } else {
      Side with, without;
      for (Side* s : {&with, &without}) {
        s->ms.reserve(static_cast<std::size_t>(rounds * kBlock));
        s->calls.reserve(static_cast<std::size_t>(rounds * kBlock));
      }
      for (int r = 0; r < rounds && !e.quitRequested(); ++r) {
        const bool shown = r % 2 == 0;
        if (shown)
          ads.displayBanner();
        else
          ads.hideBanner();
        Side& side = shown ? with : without;
        for (int f = 0; f < kBlock; ++f) {
          const std::size_t before = bench::allocations();
          const Clock::time_point t0 = Clock::now();
          window->frame(kFrame);
          const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
          if (f < kSettle) continue;
          side.ms.push_back(took);
          side.calls.push_back(renderer.stats().drawCalls);
          side.allocations += bench::allocations() - before;
        }
      }
      const double withMs = with.median(), withoutMs = without.median();
      std::printf("ad_banner_bench: level %d:%d, %d blocks of %d frames (%d measured each)\n",
                  busiest.theme, busiest.number, rounds, kBlock, kBlock - kSettle);
      std::printf("  frame time median: banner %.2f ms, none %.2f ms, ratio %.3f\n", withMs,
                  withoutMs, withoutMs > 0 ? withMs / withoutMs : 0);
      std::printf("  draw calls per frame: banner %.1f, none %.1f, ratio %.3f\n", with.meanCalls(),
                  without.meanCalls(),
                  without.meanCalls() > 0 ? with.meanCalls() / without.meanCalls() : 0);
      std::printf("  heap allocations per frame while the banner shows: %.3f (target 0)\n",
                  with.ms.empty() ? 0.0
                                  : static_cast<double>(with.allocations) /
                                        static_cast<double>(with.ms.size()));
    }
    window.reset();
    StaticVariables::bindStore(nullptr);
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}
