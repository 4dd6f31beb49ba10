// The tween pass with many running tweens: time per frame and heap allocations per frame (the
// steady state should allocate nothing).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "alloc_counter.h"
#include "platform/tween/tween.h"

namespace {

void BM_TweenFrame(benchmark::State& state) {
  engine::Engine e;
  e.log().setEcho(false);
  e.addSystem<tween::TweenSystem>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::GameObject& o = e.createObject("Button" + std::to_string(i));
    // Pulsing buttons and sliding panels, as the menus have them.
    if (i % 2)
      tween::scaleTo(o, {{"x", 1.1f}, {"y", 1.1f}, {"speed", 0.5f}, {"looptype", "pingpong"}});
    else
      tween::moveTo(o, {{"x", 3000}, {"time", 1e6f}, {"easetype", "spring"}, {"islocal", true}});
  }
  for (int i = 0; i < 10; ++i)
    e.runFrame(1 / 60.0f);
  const std::size_t before = bench::allocations();
  long frames = 0;
  for (auto _ : state) {
    e.runFrame(1 / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      frames ? static_cast<double>(bench::allocations() - before) / static_cast<double>(frames) : 0;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenFrame)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
