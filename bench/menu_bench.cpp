// The front end in a real 1280x720 window, the way the game runs it for a returning player:
//   1. launch to the first drawn splash frame as the game itself reports it: the game binary
//      is started five times and its log line "first frame drawn N ms after launch" read, beside
//      the time from starting the process to that line (which adds the loading of its shared
//      libraries); then, in this process, from setting the game up to the main menu being
//      interactive (the menu scene in place, its loading page gone), in real time, raw and
//      without the launch's own waits (5.0 + 2.0 + 2.5 s);
//   2. the idle main menu, level page and garage (its 3D truck turning) over fixed 1/60 s frames:
//      median and 99th-percentile frame time, draw calls per frame (target <= 150) and heap
//      allocations per frame on the game's thread (target 0), with what other threads (the
//      download workers) allocated meanwhile beside it.
//
//   menu_bench [--frames N] [--trace-allocations]
//
// Needs a display (run under xvfb-run); without one it says so and exits 0.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "bench_support.h"
#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "support/scene_input.h"
#include "window_game.h"

namespace {

using bench::ms;
using test::displayAvailable;
using test::tapButton;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr double kLaunchWaits = 9.5;  // splash 5.0 s, session check 2.0 s, menu load 2.5 s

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
  const bench::Series frameMs = bench::summarize(times), drawCalls = bench::summarize(calls);
  m.median = frameMs.median;
  m.p99 = frameMs.p99;
  m.maxCalls = drawCalls.max;
  m.meanCalls = drawCalls.mean;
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

// Starts the game on this display with a script of three frames, and returns the launch as its
// log gives it and as seen from here (ms), or -1s when the line did not come.
std::pair<double, double> gameLaunch() {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("menu_bench." + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "script.txt");
    script << "frames 3\nquit\n";
  }
  const std::string cmd = std::string(CH_GAME_BINARY) + " --data-dir " + (dir / "data").string() +
                          " --script " + (dir / "script.txt").string() + " 2>&1 >/dev/null";
  std::pair<double, double> launch{-1, -1};
  const Clock::time_point started = Clock::now();
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char line[4096];
    const char* mark = "first frame drawn ";
    while (std::fgets(line, sizeof line, p))
      if (const char* at = std::strstr(line, mark); at && launch.first < 0) {
        launch = {std::atof(at + std::strlen(mark)), ms(Clock::now() - started)};
      }
    pclose(p);
  }
  std::filesystem::remove_all(dir);
  return launch;
}

}  // namespace

int main(int argc, char** argv) {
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
  std::vector<double> logged, seen;
  for (int i = 0; i < 5; ++i) {
    const auto [log, spawned] = gameLaunch();
    if (log < 0) continue;
    logged.push_back(log);
    seen.push_back(spawned);
  }
  if (logged.empty()) {
    std::printf("menu_bench: the game drew no first frame\n");
    return 1;
  }
  std::printf("menu_bench: the game's launch to its first drawn splash frame, %zu runs:\n",
              logged.size());
  std::printf(
      "  its log: median %.0f ms (%.0f to %.0f); from starting the process: median %.0f ms\n",
      bench::summarize(logged).median, *std::min_element(logged.begin(), logged.end()),
      *std::max_element(logged.begin(), logged.end()), bench::summarize(seen).median);

  int rc = 0;
  // The set-up is timed: its allocations are counted without following the stack.
  bench::gFollowRuntimeCallers = false;
  const Clock::time_point launched = Clock::now();
  {
    bench::WindowGame game;
    engine::Engine& e = game.engine;
    StaticVariables::SessionCount(1);  // a returning player: no first-launch popups
    game.addGame({});
    e.scenes().loadFirst(0);
    if (!game.openWindow("menu_bench")) return 0;
    engine::GameWindow* window = game.window.get();
    engine::Renderer& renderer = window->renderer();

    // The launch in real time, as the game's loop runs it (paced to 60 frames a second).
    double menuReady = -1;
    Clock::time_point last = Clock::now();
    while (menuReady < 0 && ms(Clock::now() - launched) < 30000) {
      Clock::time_point now = Clock::now();
      window->frame(static_cast<float>(std::chrono::duration<double>(now - last).count()));
      last = now;
      engine::GameObject* loading = e.findIncludingInactive("GameConfigs/LoadingPage");
      if (e.scenes().activeName() == "MainMenu" && loading && !loading->activeInHierarchy() &&
          renderer.stats().drawCalls > 0)
        menuReady = ms(Clock::now() - launched);
      const double next = ms(last - launched) + 1000.0 / 60;
      while (ms(Clock::now() - launched) < next) {
      }
    }
    bench::gFollowRuntimeCallers = true;
    if (menuReady < 0) {
      std::printf("menu_bench: the menu did not come up within 30 s\n");
      rc = 1;
    } else {
      engine::PixelSize px = window->window().drawableSize();
      std::printf("menu_bench: returning player at %dx%d\n", px.width, px.height);
      std::printf(
          "  setting the game up to the main menu interactive: %.0f ms raw, %.0f ms without "
          "the launch's %.1f s of waits\n",
          menuReady, menuReady - kLaunchWaits * 1000, kLaunchWaits);

      // Today's bonus first; then each page idle after its entrance.
      tapButton(e, "MenuCanvas/DailyBonus/DailyBonusPage/Panel/ClaimBtn");
      struct Page {
        const char* name;
        const char* open;  // clicked to get there from the page before
        // Clicked 30 frames after `open`, when the way to the page passes another page.
        const char* then = nullptr;
        const char* thenName = nullptr;
      };
      const Page pages[] = {{"main menu", nullptr},
                            {"level page", "MenuCanvas/MainMenuPage/Panel/PlayBtn",
                             "MenuCanvas/ThemeSelectionPage/Panel/Theme1Btn", "theme 1"},
                            {"garage", "MenuCanvas/LevelSelectionPage/Panel/Theme1Levels/Level1"}};
      for (const Page& p : pages) {
        if (p.open && !tapButton(e, p.open)) {
          std::printf("menu_bench: cannot open the %s\n", p.name);
          rc = 1;
          break;
        }
        if (p.then) {
          for (int f = 0; f < 30; ++f)
            window->frame(kFrame);
          if (!tapButton(e, p.then)) {
            std::printf("menu_bench: cannot open %s\n", p.thenName);
            rc = 1;
            break;
          }
        }
        for (int f = 0; f < 240; ++f)  // entrances, pop-ins and stars settle
          window->frame(kFrame);
        bench::gTraceAllocations = trace;
        report(p.name, measure(*window, frames));
        bench::gTraceAllocations = false;
      }
    }
  }
  return rc;
}
