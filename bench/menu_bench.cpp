// The front end in a real 1280x720 window, the way the game runs it for a returning player:
//   1. launch to the first drawn splash frame, and launch to the main menu being interactive
//      (the menu scene in place, its loading page gone), in real time, raw and without the
//      launch's own waits (5.0 + 2.0 + 2.5 s);
//   2. the idle main menu, level page and garage (its 3D truck turning) over fixed 1/60 s frames:
//      median and 99th-percentile frame time, draw calls per frame (target <= 150) and heap
//      allocations per frame on the game's thread (target 0), with what other threads (the
//      download workers) allocated meanwhile beside it.
//
//   menu_bench [--frames N] [--trace-allocations]
//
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
#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/scenes/game_scenes.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/storage/prefs.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"

namespace {

using test::displayAvailable;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr double kLaunchWaits = 9.5;  // splash 5.0 s, session check 2.0 s, menu load 2.5 s

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

bool click(engine::Engine& e, const char* path) {
  engine::GameObject* o = e.find(path);
  auto* b = o ? o->getComponent<engine::Button>() : nullptr;
  return b && b->click();
}

struct Measured {
  double median = 0, p99 = 0, meanCalls = 0, maxCalls = 0, allocsPerFrame = 0;
  std::size_t allocFrames = 0;
  std::size_t otherThreads = 0;  // the download workers' allocations meanwhile
  int frames = 0;
};

Measured measure(engine::GameWindow& window, int frames) {
  engine::Renderer& renderer = window.renderer();
  std::vector<double> times, calls;
  std::vector<std::size_t> allocs;
  std::size_t everywhere = 0;
  times.reserve(static_cast<std::size_t>(frames));
  calls.reserve(static_cast<std::size_t>(frames));
  allocs.reserve(static_cast<std::size_t>(frames));
  Clock::time_point last = Clock::now();
  for (int f = 0; f < frames; ++f) {
    const std::size_t before = bench::threadAllocations(), all = bench::allocations();
    window.frame(kFrame);
    const Clock::time_point now = Clock::now();
    allocs.push_back(bench::threadAllocations() - before);
    everywhere += bench::allocations() - all;
    times.push_back(ms(now - last));
    calls.push_back(renderer.stats().drawCalls);
    last = now;
  }
  Measured m;
  m.frames = frames;
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  m.median = sorted[sorted.size() / 2];
  m.p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  m.maxCalls = *std::max_element(calls.begin(), calls.end());
  for (double c : calls)
    m.meanCalls += c / frames;
  std::size_t total = 0;
  for (std::size_t a : allocs) {
    total += a;
    m.allocFrames += a > 0 ? 1 : 0;
  }
  m.allocsPerFrame = static_cast<double>(total) / frames;
  m.otherThreads = everywhere - total;
  return m;
}

void report(const char* page, const Measured& m) {
  std::printf(
      "  %-10s frame median %.2f ms, p99 %.2f ms; draw calls mean %.1f max %.0f; heap "
      "allocations in the frame %.3f per frame (%zu of %d frames); other threads %zu\n",
      page, m.median, m.p99, m.meanCalls, m.maxCalls, m.allocsPerFrame, m.allocFrames, m.frames,
      m.otherThreads);
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point launched = Clock::now();
  int frames = 600;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // wall-clock with a GPU: no callgrind
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::max(30, std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--trace-allocations")) trace = true;
  }
  if (!displayAvailable()) {
    std::printf("menu_bench: no display available, skipped (run under xvfb-run)\n");
    return 0;
  }
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(::getpid()));
  int rc = 0;
  {
    engine::Engine::Options options;
    options.dataDir = data;
    engine::Engine e(options);
    e.log().setEcho(false);
    auto prefs = app::openPreferences(e);
    GameConfigs::SessionCount(1);  // a returning player: no first-launch popups
    app::addStandardSystems(e, app::AudioOutput::Silent);
    scenes::addGameScenes(e, {});
    e.scenes().loadFirst(0);

    engine::GameWindowOptions wo = app::gameWindowOptions(e);
    wo.vsync = false;
    auto window = engine::GameWindow::open(e, wo);
    if (!window) {
      std::printf("menu_bench: no window or GL ES 3 context, skipped\n");
      StaticVariables::bindStore(nullptr);
      return 0;
    }
    engine::Renderer& renderer = window->renderer();

    // The launch in real time, as the game's loop runs it (paced to 60 frames a second).
    double firstSplash = -1, menuReady = -1;
    Clock::time_point last = Clock::now();
    while (menuReady < 0 && ms(Clock::now() - launched) < 30000) {
      Clock::time_point now = Clock::now();
      window->frame(static_cast<float>(std::chrono::duration<double>(now - last).count()));
      last = now;
      if (firstSplash < 0 && renderer.stats().drawCalls > 0)
        firstSplash = ms(Clock::now() - launched);
      engine::GameObject* loading = e.findIncludingInactive("GameConfigs/LoadingPage");
      if (e.scenes().activeName() == "MainMenu" && loading && !loading->activeInHierarchy() &&
          renderer.stats().drawCalls > 0)
        menuReady = ms(Clock::now() - launched);
      const double next = ms(last - launched) + 1000.0 / 60;
      while (ms(Clock::now() - launched) < next) {
      }
    }
    if (menuReady < 0) {
      std::printf("menu_bench: the menu did not come up within 30 s\n");
      rc = 1;
    } else {
      engine::PixelSize px = window->window().drawableSize();
      std::printf("menu_bench: returning player at %dx%d\n", px.width, px.height);
      std::printf("  launch to the first drawn splash frame: %.0f ms\n", firstSplash);
      std::printf(
          "  launch to the main menu interactive: %.0f ms raw, %.0f ms without the "
          "launch's %.1f s of waits\n",
          menuReady, menuReady - kLaunchWaits * 1000, kLaunchWaits);

      // Today's bonus first; then each page idle after its entrance.
      click(e, "MenuCanvas/DailyBonus/DailyBonusPage/Panel/ClaimBtn");
      struct Page {
        const char* name;
        const char* open;  // clicked to get there from the page before
      };
      const Page pages[] = {{"main menu", nullptr},
                            {"level page", "MenuCanvas/MainMenuPage/Panel/PlayBtn"},
                            {"garage", "MenuCanvas/LevelSelectionPage/Panel/Theme1Levels/Level1"}};
      for (const Page& p : pages) {
        if (p.open && !click(e, p.open)) {
          std::printf("menu_bench: cannot open the %s\n", p.name);
          rc = 1;
          break;
        }
        if (p.open && std::string(p.name) == "level page")
          for (int f = 0; f < 30; ++f)
            window->frame(kFrame);
        if (p.open && std::string(p.name) == "level page" &&
            !click(e, "MenuCanvas/ThemeSelectionPage/Panel/Theme1Btn")) {
          std::printf("menu_bench: cannot open theme 1\n");
          rc = 1;
          break;
        }
        for (int f = 0; f < 240; ++f)  // entrances, pop-ins and stars settle
          window->frame(kFrame);
        bench::gTraceAllocations = trace;
        report(p.name, measure(*window, frames));
        bench::gTraceAllocations = false;
      }
    }
    window.reset();
    StaticVariables::bindStore(nullptr);
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}
