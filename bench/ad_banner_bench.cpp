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
#include <optional>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_support.h"
#include "platform/ads/desktop_ad_service.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "window_game.h"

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
  const std::optional<content::LevelRef> busiest = bench::busiestShippedLevel("ad_banner_bench");
  if (!busiest) return 1;

  int rc = 0;
  {
    bench::WindowGame game;
    engine::Engine& e = game.engine;
    ads::DesktopAdService* service = nullptr;
    game.addGame(bench::autopilotScenes(), [&](engine::Engine&) {
      service = &e.addSystem<ads::DesktopAdService>(e, ads::DesktopAdSettings{1, 0, 5, 1});
    });
    ads::DesktopAdService& ads = *service;
    // The configuration objects bring the ad adapter, which loads and shows the banner.
    game.startLevel(busiest->theme, busiest->number);
    if (!game.openWindow("ad_banner_bench")) return 0;
    engine::GameWindow* window = game.window.get();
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
          const double took = bench::ms(Clock::now() - t0);
          if (f < kSettle) continue;
          side.ms.push_back(took);
          side.calls.push_back(renderer.stats().drawCalls);
          side.allocations += bench::allocations() - before;
        }
      }
      const double withMs = bench::summarize(with.ms).median,
                   withoutMs = bench::summarize(without.ms).median;
      const double withCalls = bench::summarize(with.calls).mean,
                   withoutCalls = bench::summarize(without.calls).mean;
      std::printf("ad_banner_bench: level %d:%d, %d blocks of %d frames (%d measured each)\n",
                  busiest->theme, busiest->number, rounds, kBlock, kBlock - kSettle);
      std::printf("  frame time median: banner %.2f ms, none %.2f ms, ratio %.3f\n", withMs,
                  withoutMs, withoutMs > 0 ? withMs / withoutMs : 0);
      std::printf("  draw calls per frame: banner %.1f, none %.1f, ratio %.3f\n", withCalls,
                  withoutCalls, withoutCalls > 0 ? withCalls / withoutCalls : 0);
      std::printf("  heap allocations per frame while the banner shows: %.3f (target 0)\n",
                  with.ms.empty() ? 0.0
                                  : static_cast<double>(with.allocations) /
                                        static_cast<double>(with.ms.size()));
    }
  }
  return rc;
}
