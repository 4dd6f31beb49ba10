// The driving scene in a real 1280x720 window, the way the game runs it: the busiest level (the
// most traffic, the longer road among equals; or --level T:L) played by the autopilot. Reports
// start-up to the first drawn frame, then over the measured frames the median and 99th-percentile
// frame time, the processor time per frame (every thread of the process, the software
// rasterizer's too: on a shared machine it moves far less than the wall clock), draw calls per
// frame (target <= 150) with the triangles of the busiest frame, and heap allocations in the
// steady state:
// the game's own per frame (target 0; every way into the C allocator and operator new alike,
// on every thread), and apart from them the GL driver's, the font library's, the physics
// library's and other libraries' (named by module; a library's call through the C or C++
// runtime is the library's), and Bullet's through its own allocator hook.
//
//   window_bench [--level T:L] [--frames N] [--trace-allocations]
//
// Frames advance the game by a fixed 1/60 s, so every run plays the same stretch of road; the
// times are wall-clock. Needs a display (run under xvfb-run); without one it says so and exits 0.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "alloc_counter.h"
#include "bench_support.h"
#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render_system.h"
#include "platform/render/renderer.h"
#include "platform/window/game_window.h"
#include "platform/window/window.h"
#include "support/game_process.h"
#include "window_game.h"

namespace {

using bench::ms;
using test::displayAvailable;

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
// The level's opening: the briefing, the autopilot's start, the traffic placed, and the proximity
// sphere switched on at 5 s (a new body, made once). What follows is the steady state.
constexpr int kWarmup = 360;

std::atomic<std::size_t> gBulletAllocations{0};

// Processor time the whole process has used, user and system, in milliseconds.
double processorMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

void* countedBulletAlloc(std::size_t size) {
  gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
  if (bench::gTraceAllocations.load(std::memory_order_relaxed))
    bench::traceAllocation("-- bullet allocation\n");
  return bench::uncountedMalloc(size);
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point launched = Clock::now();
  engine::setPhysicsLibraryAllocator(countedBulletAlloc, std::free);
  int theme = 0, level = 0, frames = 900;
  bool traceAllocations = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--instructions")) return 0;  // wall-clock with a GPU: no callgrind
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
      frames = std::max(30, std::atoi(argv[++i]));
    if (!std::strcmp(argv[i], "--level") && i + 1 < argc)
      std::sscanf(argv[++i], "%d:%d", &theme, &level);
    if (!std::strcmp(argv[i], "--trace-allocations")) traceAllocations = true;
    // Google Benchmark flags that the bench script passes to every bench are ignored here.
  }
  if (!displayAvailable()) {
    std::printf("window_bench: no display available, skipped (run under xvfb-run)\n");
    return 0;
  }
  if (theme == 0) {
    const std::optional<content::LevelRef> busiest = bench::busiestShippedLevel("window_bench");
    if (!busiest) return 1;
    theme = busiest->theme;
    level = busiest->number;
  }

  // Set up as main does for `--level T:L --autopilot`, on a throw-away data folder.
  const Clock::time_point start = Clock::now();
  // Start-up is timed: its allocations are counted without following the stack.
  bench::gFollowRuntimeCallers = false;
  int rc = 0;
  {
    bench::WindowGame game;
    engine::Engine& e = game.engine;
    game.addGame(bench::autopilotScenes());
    game.startLevel(theme, level);
    if (!game.openWindow("window_bench")) return 0;
    engine::GameWindow* window = game.window.get();
    engine::Renderer& renderer = window->renderer();
    double startup = -1;
    for (int f = 0; f < 600 && startup < 0; ++f) {
      window->frame(kFrame);
      if (renderer.stats().drawCalls > 0) startup = ms(Clock::now() - start);
    }

    bench::gFollowRuntimeCallers = true;
    for (int f = 0; f < kWarmup; ++f)
      window->frame(kFrame);

    std::vector<double> times, calls;
    int busiestCalls = -1, busiestTriangles = 0, mostTriangles = 0;
    std::vector<size_t> allocs;
    std::size_t bulletAllocs = 0;
    const bench::ModuleCounts modulesBefore = bench::ModuleCounts::now();
    std::size_t sourceBefore[static_cast<int>(bench::Source::Count)];
    for (int s = 0; s < static_cast<int>(bench::Source::Count); ++s)
      sourceBefore[s] = bench::allocations(static_cast<bench::Source>(s));
    times.reserve(static_cast<size_t>(frames));
    calls.reserve(static_cast<size_t>(frames));
    allocs.reserve(static_cast<size_t>(frames));
    Clock::time_point last = Clock::now();
    const double processorBefore = processorMs();
    bench::gTraceAllocations = traceAllocations;
    for (int f = 0; f < frames && !e.quitRequested(); ++f) {
      if (traceAllocations) std::fprintf(stderr, "-- frame %d\n", f);
      const size_t before = bench::allocations();
      const size_t bulletBefore = gBulletAllocations.load(std::memory_order_relaxed);
      window->frame(kFrame);
      const Clock::time_point now = Clock::now();
      allocs.push_back(bench::allocations() - before);
      bulletAllocs += gBulletAllocations.load(std::memory_order_relaxed) - bulletBefore;
      times.push_back(ms(now - last));
      const engine::RenderStats& drawn = renderer.stats();
      calls.push_back(drawn.drawCalls);
      if (drawn.drawCalls > busiestCalls) {
        busiestCalls = drawn.drawCalls;
        busiestTriangles = drawn.triangles;
      }
      mostTriangles = std::max(mostTriangles, drawn.triangles);
      last = now;
    }
    const double processorPerFrame =
        (processorMs() - processorBefore) / static_cast<double>(std::max<size_t>(1, times.size()));
    bench::gTraceAllocations = false;
    const bench::ModuleCounts modulesAfter = bench::ModuleCounts::now();
    const int measured = static_cast<int>(times.size());
    if (measured == 0) {
      std::printf("window_bench: the attempt ended before any frame was measured\n");
      rc = 1;
    } else {
      const bench::Series frameMs = bench::summarize(times), drawCalls = bench::summarize(calls);
      size_t total = 0, allocFrames = 0;
      for (size_t a : allocs) {
        total += a;
        allocFrames += a > 0 ? 1 : 0;
      }
      const engine::RenderSystem::Counts& counts = window->renderSystem().counts();
      engine::PixelSize px = window->window().drawableSize();
      std::printf("window_bench: level %d:%d at %dx%d, %d frames measured after %d warm-up\n",
                  theme, level, px.width, px.height, measured, kWarmup);
      std::printf("  start-up to the first drawn frame: %.0f ms (%.0f ms from launch)\n", startup,
                  startup + ms(start - launched));
      std::printf("  frame time: median %.2f ms, p99 %.2f ms\n", frameMs.median, frameMs.p99);
      std::printf("  processor time per frame, all threads: %.2f ms\n", processorPerFrame);
      std::printf(
          "  draw calls per frame: mean %.1f, max %.0f (target <= 150); the busiest frame %d "
          "triangles, the most in a frame %d\n",
          drawCalls.mean, drawCalls.max, busiestTriangles, mostTriangles);
      std::printf(
          "  the game's heap allocations: %.3f per frame, %zu of %d frames allocated (target 0)\n",
          static_cast<double>(total) / measured, allocFrames, measured);
      for (bench::Source source :
           {bench::Source::GlDriver, bench::Source::FontLibrary, bench::Source::PhysicsLibrary,
            bench::Source::OtherLibrary, bench::Source::Unattributed}) {
        char names[512];
        bench::describe(source, modulesBefore, modulesAfter, names, sizeof names);
        std::printf("  %s allocations: %zu in %d frames (%s)\n", bench::sourceName(source),
                    bench::allocations(source) - sourceBefore[static_cast<int>(source)], measured,
                    names);
      }
      std::printf("  Bullet's own allocations (through its allocator hook): %zu in %d frames\n",
                  bulletAllocs, measured);
      std::printf("  scene: %d static renderers in %d batch groups, %d rescans, %d batch builds\n",
                  counts.staticRenderers, counts.batchGroups, counts.rescans, counts.batchBuilds);
    }
  }
  return rc;
}
