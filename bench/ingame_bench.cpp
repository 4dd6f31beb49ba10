// The driving scene as the game builds it from the shipped content, on the busiest traffic level
// (the most traffic cars, then the longest road), with the autopilot at the wheel.
//
// BM_TrafficFrame: one headless frame (logic + physics, 1/60 s) from 10 s into the level, in
// thread CPU time (VERSION_ms, the median) and on the clock (VERSION_wall_ms), with the cars
// placed and the cars awake (moving bodies, the mean over the stretch) reported beside it, for
// four versions of the stretch:
//   shipped    the level as shipped (target <= 2 ms); most of its traffic sleeps
//   doubled    twice the cars, the extra ones far down the road from the truck (asleep)
//   all_awake  the level as shipped with the proximity sphere grown over the whole level
//   rush_hour  64 cars spread over both routes, every one of them awake (target <= 2 ms)
// The versions take turns in rounds over the same stretch, so a busy machine hits them alike.
// A whole level as the game plays it is level_run_bench's.
// `ingame_bench --instructions N [shipped|doubled|all_awake|awake:K]` runs N frames of a version
// under callgrind; awake:K is K cars spread over both routes, all awake (rush hour is awake:64).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "game/autopilot/autopilot_run.h"
#include "game/scenes/ingame_assets.h"
#include "game/traffic/spawn_traffic.h"
#include "game/traffic/sphere_radius.h"
#include "platform/physics/physics.h"
#include "support/ingame_rig.h"

namespace {

using Level = content::LevelRef;

constexpr int kRushHourCars = 64;

// The lists hold only the levels that loaded, so a level is found by its number, not its slot.
// `c` is the bench's own copy, so editing the level in it is safe.
content::LevelData& levelIn(content::GameContent& c, Level at) {
  return const_cast<content::LevelData&>(*c.level(at.theme, at.number));
}

// The waypoints of a route that can carry a car (each has a next one), farthest from `from`
// first.
std::vector<int> farthestFirst(const content::TrafficRoute& r, engine::Vec3 from) {
  std::vector<int> k;
  for (int i = 0; i + 1 < static_cast<int>(r.waypoints.size()); ++i)
    k.push_back(i);
  std::sort(k.begin(), k.end(), [&](int a, int b) {
    return engine::distance(r.waypoints[a], from) > engine::distance(r.waypoints[b], from);
  });
  return k;
}

// Twice the cars on each route: the extra ones on the waypoints farthest from the truck's spawn.
void doubleTraffic(content::LevelData& l) {
  for (content::TrafficRoute* r : {&l.oneWay, &l.twoWay}) {
    const int extra = r->vehicleCount;
    const std::vector<int> far = farthestFirst(*r, l.playerSpawnPos.position);
    // Every fourth of the farthest waypoints, so the cars do not start on top of each other.
    for (int i = 0; i < extra && 4 * i < static_cast<int>(far.size()); ++i)
      r->spawnPoints.push_back(far[static_cast<std::size_t>(4 * i)]);
    r->vehicleCount = static_cast<int>(r->spawnPoints.size());
  }
}

// `cars` cars spread evenly over the waypoints of both routes, half on each.
void spreadTraffic(content::LevelData& l, int cars) {
  content::TrafficRoute* routes[] = {&l.oneWay, &l.twoWay};
  for (int ri = 0; ri < 2; ++ri) {
    content::TrafficRoute& r = *routes[ri];
    const int n = cars / 2 + (ri == 0 ? cars % 2 : 0);
    const int usable = static_cast<int>(r.waypoints.size()) - 1;
    r.spawnPoints.clear();
    for (int i = 0; i < n && usable > 0; ++i)
      r.spawnPoints.push_back(static_cast<int>(static_cast<long>(i) * usable / std::max(1, n)));
    r.vehicleCount = static_cast<int>(r.spawnPoints.size());
  }
}

// Every cargo set becomes the one with the most items, so the truck always carries a full load.
void fullCargo(content::GameContent& c) {
  const content::CargoSet* most = nullptr;
  for (const content::CargoSet& s : c.cargoSets)
    if (!most || s.items.size() > most->items.size()) most = &s;
  if (!most) return;
  const std::vector<content::CargoItem> items = most->items;
  for (content::CargoSet& s : c.cargoSets)
    s.items = items;
}

// spread < 0: the traffic doubled; otherwise that many cars spread over the routes.
std::shared_ptr<const scenes::InGameAssets> editedAssets(Level at, int spread, bool full = false) {
  content::GameContent c = test::shippedInGameAssets()->content;
  if (full) fullCargo(c);
  if (spread >= 0)
    spreadTraffic(levelIn(c, at), spread);
  else
    doubleTraffic(levelIn(c, at));
  return scenes::makeInGameAssets(std::move(c));
}

scenes::InGameOptions autopilot() {
  scenes::InGameOptions o;
  o.autopilot = true;
  o.onResult = [](const scenes::AutopilotResult&) {};
  return o;
}

struct Version {
  const char* name;
  std::shared_ptr<const scenes::InGameAssets> assets;
  bool allAwake = false;
};

Version version(std::string_view name, Level at) {
  if (name == "doubled") return {"doubled", editedAssets(at, -1)};
  if (name == "cargo") return {"cargo", editedAssets(at, 0, true)};
  if (name == "all_awake") return {"all_awake", test::shippedInGameAssets(), true};
  if (name.substr(0, 6) == "awake:")
    return {"awake", editedAssets(at, std::atoi(std::string(name.substr(6)).c_str())), true};
  return {"shipped", test::shippedInGameAssets()};
}

// The level with the autopilot driving, 10 s in: traffic placed, the sphere grown. With
// `allAwake` the sphere then covers the whole level, so every car wakes and stays awake.
std::unique_ptr<test::InGameRig> driving(const Version& v, Level at) {
  auto rig = std::make_unique<test::InGameRig>(v.assets, autopilot());
  rig->start(at.theme, at.number);
  rig->run(10);
  if (v.allAwake)
    if (SphereRadius* sphere = SphereRadius::instance.get()) {
      sphere->isSphereIncrease = false;
      sphere->transform().setLocalScale({1e5f, 1e5f, 1e5f});
      rig->run(1);
    }
  return rig;
}

std::size_t placedCars() {
  const SpawnTraffic* spawn = SpawnTraffic::instance.get();
  return spawn ? spawn->ai_vehiclesList.size() : 0;
}

// Traffic cars whose bodies are in the simulation and moving (not parked, not asleep).
std::size_t awakeCars() {
  const SpawnTraffic* spawn = SpawnTraffic::instance.get();
  if (!spawn) return 0;
  std::size_t n = 0;
  for (const auto& parent : spawn->ai_vehiclesList) {
    engine::GameObject* p = parent.get();
    engine::GameObject* car = p ? p->findChild("AiCar") : nullptr;
    auto* rb = car ? car->getComponent<engine::RigidBody>() : nullptr;
    if (rb && rb->isActiveAndEnabled() && !rb->isSleeping()) ++n;
  }
  return n;
}

struct Stretch {
  std::vector<double> ms, wallMs;
  double awakeSum = 0;
  std::size_t frames = 0, placed = 0;
};

// Times `frames` frames of a fresh run of the level, 10 s in.
void timeStretch(const Version& v, Level at, int frames, Stretch& out) {
  auto rig = driving(v, at);
  for (int i = 0; i < frames; ++i) {
    const double t0 = bench::threadCpuMs();
    const auto w0 = std::chrono::steady_clock::now();
    rig->frames(1);
    out.ms.push_back(bench::threadCpuMs() - t0);
    out.wallMs.push_back(bench::ms(std::chrono::steady_clock::now() - w0));
    out.awakeSum += static_cast<double>(awakeCars());
    ++out.frames;
  }
  out.placed = placedCars();
}

void BM_TrafficFrame(benchmark::State& state) {
  const Level at = content::busiestLevel(test::shippedInGameAssets()->content);
  const Version versions[] = {version("shipped", at), version("doubled", at),
                              version("all_awake", at),
                              version("awake:" + std::to_string(kRushHourCars), at)};
  const char* labels[] = {"shipped", "doubled", "all_awake", "rush_hour"};
  constexpr int kRounds = 3, kFrames = 600;
  Stretch s[4];
  for (auto _ : state) {
    // One scene at a time: the level's behaviours reach each other through static instances.
    for (int r = 0; r < kRounds; ++r)
      for (int i = 0; i < 4; ++i)
        timeStretch(versions[i], at, kFrames, s[i]);
  }
  state.counters["level"] = at.theme * 10 + at.number;
  for (int i = 0; i < 4; ++i) {
    const std::string l = labels[i];
    state.counters[l + "_ms"] = bench::summarize(s[i].ms).median;
    // The same frames on the clock: what a player's machine, busy or not, gives them.
    state.counters[l + "_wall_ms"] = bench::summarize(s[i].wallMs).median;
    state.counters[l + "_placed"] = static_cast<double>(s[i].placed);
    state.counters[l + "_awake"] =
        s[i].frames ? s[i].awakeSum / static_cast<double>(s[i].frames) : 0;
  }
}
// Each round is 10 s of game time from 10 s in, on each version of the level.
BENCHMARK(BM_TrafficFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<test::InGameRig> rig;
  if (bench::runInstructionMode(
          argc, argv,
          [&] {
            const Level at = content::busiestLevel(test::shippedInGameAssets()->content);
            rig = driving(version(argc > 3 ? argv[3] : "shipped", at), at);
            std::size_t bodies = 0;
            for (engine::RigidBody* rb : rig->engine.findObjectsOfType<engine::RigidBody>())
              bodies += rb->isActiveAndEnabled() && !rb->isSleeping() ? 1 : 0;
            std::fprintf(stderr, "cars placed %zu, awake %zu; bodies awake %zu\n", placedCars(),
                         awakeCars(), bodies);
          },
          [&] { rig->frames(1); }))
    return 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
