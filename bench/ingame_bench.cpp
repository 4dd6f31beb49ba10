// The driving scene as the game builds it from the shipped content, on the busiest traffic level
// (the most traffic cars, then the longest road), with the autopilot at the wheel.
//
// BM_TrafficFrame: one headless frame (update + physics, 1/60 s) from 10 s into the level on:
// the level as shipped (median_ms, target <= 2 ms) and the same stretch of the same level with
// its traffic doubled, the extra cars placed far down the road from the truck (doubled_ms);
// doubled_ratio is their ratio (target <= 1.25: sleeping traffic costs next to nothing). The two
// take turns in rounds over the same stretch and are timed in thread CPU time, so a busy machine
// or a clock change hits both alike instead of skewing the ratio.
// BM_WholeLevel: a whole autopilot run of that level, from building the scene to the result;
// sim_per_wall is simulated seconds per wall second.
// `ingame_bench --instructions N [doubled]` runs N frames of the shipped level (or the one with
// doubled traffic) under callgrind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "game/autopilot/autopilot_run.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/spawn_traffic.h"
#include "support/ingame_rig.h"

namespace {

using Clock = std::chrono::steady_clock;

using Level = content::LevelRef;

// Twice the cars on each route: the extra ones on the waypoints farthest from the truck's spawn.
void doubleTraffic(content::LevelData& l) {
  for (content::TrafficRoute* r : {&l.oneWay, &l.twoWay}) {
    const int extra = r->vehicleCount;
    std::vector<int> far;
    for (int k = 0; k + 1 < static_cast<int>(r->waypoints.size()); ++k)
      far.push_back(k);
    std::sort(far.begin(), far.end(), [&](int a, int b) {
      return engine::distance(r->waypoints[a], l.playerSpawnPos.position) >
             engine::distance(r->waypoints[b], l.playerSpawnPos.position);
    });
    // Every fourth of the farthest waypoints, so the cars do not start on top of each other.
    for (int i = 0; i < extra && 4 * i < static_cast<int>(far.size()); ++i)
      r->spawnPoints.push_back(far[static_cast<std::size_t>(4 * i)]);
    r->vehicleCount = static_cast<int>(r->spawnPoints.size());
  }
}

std::shared_ptr<const scenes::InGameAssets> doubledAssets(Level at) {
  content::GameContent c = test::shippedInGameAssets()->content;
  doubleTraffic(
      c.levels[static_cast<std::size_t>(at.theme - 1)][static_cast<std::size_t>(at.number - 1)]);
  return scenes::makeInGameAssets(std::move(c));
}

scenes::InGameOptions autopilot(std::optional<scenes::AutopilotResult>* result = nullptr) {
  scenes::InGameOptions o;
  o.autopilot = true;
  o.onResult = [result](const scenes::AutopilotResult& r) {
    if (result) *result = r;
  };
  return o;
}

// The level with the autopilot driving, 10 s in: traffic placed and asleep, the sphere grown.
std::unique_ptr<test::InGameRig> driving(std::shared_ptr<const scenes::InGameAssets> assets,
                                         Level at) {
  auto rig = std::make_unique<test::InGameRig>(std::move(assets), autopilot());
  rig->start(at.theme, at.number);
  rig->run(10);
  return rig;
}

std::size_t placedCars() {
  const SpawnTraffic* spawn = SpawnTraffic::instance.get();
  return spawn ? spawn->ai_vehiclesList.size() : 0;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Times `frames` frames of a fresh run of the level, 10 s in, appending each to `ms`.
std::size_t timeStretch(std::shared_ptr<const scenes::InGameAssets> assets, Level at, int frames,
                        std::vector<double>& ms) {
  auto rig = driving(std::move(assets), at);
  for (int i = 0; i < frames; ++i) {
    const double t0 = threadCpuMs();
    rig->frames(1);
    ms.push_back(threadCpuMs() - t0);
  }
  return placedCars();
}

void BM_TrafficFrame(benchmark::State& state) {
  const Level at = content::busiestLevel(test::shippedInGameAssets()->content);
  const auto doubled = doubledAssets(at);
  constexpr int kRounds = 4, kFrames = 600;
  std::vector<double> baseMs, doubledMs;
  std::size_t cars = 0, doubledCars = 0;
  for (auto _ : state) {
    // One scene at a time: the level's behaviours reach each other through static instances.
    for (int r = 0; r < kRounds; ++r) {
      cars = timeStretch(test::shippedInGameAssets(), at, kFrames, baseMs);
      doubledCars = timeStretch(doubled, at, kFrames, doubledMs);
    }
  }
  const double b = median(baseMs), d = median(doubledMs);
  state.counters["level"] = at.theme * 10 + at.number;
  state.counters["median_ms"] = b;
  state.counters["doubled_ms"] = d;
  state.counters["doubled_ratio"] = b > 0 ? d / b : 0;
  state.counters["cars"] = static_cast<double>(cars);
  state.counters["doubled_cars"] = static_cast<double>(doubledCars);
}
// Each round is 10 s of game time from 10 s in, on each version of the level.
BENCHMARK(BM_TrafficFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WholeLevel(benchmark::State& state) {
  const Level at = content::busiestLevel(test::shippedInGameAssets()->content);
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    std::optional<scenes::AutopilotResult> result;
    const auto t0 = Clock::now();
    test::InGameRig rig(test::shippedInGameAssets(), autopilot(&result));
    rig.start(at.theme, at.number);
    const double from = rig.engine.time().time();
    while (!result && rig.engine.time().time() - from < 600)
      rig.frames(1);
    wall += std::chrono::duration<double>(Clock::now() - t0).count();
    simulated += rig.engine.time().time() - from;
    if (!result || !result->complete)
      state.SkipWithError("the autopilot did not complete the level");
  }
  state.counters["sim_seconds"] = simulated / static_cast<double>(state.iterations());
  state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_WholeLevel)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<test::InGameRig> rig;
  const bool doubled = argc > 3 && std::string_view(argv[3]) == "doubled";
  if (bench::runInstructionMode(
          argc, argv,
          [&] {
            const Level at = content::busiestLevel(test::shippedInGameAssets()->content);
            rig = driving(doubled ? doubledAssets(at) : test::shippedInGameAssets(), at);
          },
          [&] { rig->frames(1); }))
    return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
