// Content start-up cost: reading every data file, and generating all 20 levels' geometry.
#include <benchmark/benchmark.h>

#include <string>

#include "game/content/content.h"
#include "game/content/geometry/level_geometry.h"

namespace {

const std::string kAssets = std::string(CH_SOURCE_DIR) + "/assets";

void BM_LoadContent(benchmark::State& state) {
  for (auto _ : state) {
    // The result lives only for one iteration, so the measured time includes destroying the loaded
    // content as well as reading it.
    auto c = content::loadContent(kAssets);
    benchmark::DoNotOptimize(c.value);
  }
}
BENCHMARK(BM_LoadContent)->Unit(benchmark::kMillisecond);

void BM_BuildAllLevelGeometry(benchmark::State& state) {
  // Loaded once before the timed loop, so file reading stays out of the geometry figure.
  auto c = content::loadContent(kAssets);
  if (!c.ok()) {
    state.SkipWithError(c.error.c_str());
    return;
  }
  std::size_t triangles = 0;
  for (auto _ : state) {
    // Restarting at zero on each pass makes the counter the total of one pass, however many
    // iterations run.
    triangles = 0;
    // Themes and levels are numbered from 1, hence the inclusive bounds.
    for (int t = 1; t <= content::kThemeCount; ++t) {
      for (int n = 1; n <= content::kLevelsPerTheme; ++n) {
        content::LevelGeometry g =
            content::buildLevelGeometry(*c.value->level(t, n), *c.value->theme(t));
        // Three indices make one triangle: 300 + 60 + 30 + 12 indices add 134.
        triangles += (g.road.render.indices.size() + g.ground.render.indices.size() +
                      g.sceneryMesh.indices.size() + g.sideRocksMesh.indices.size()) /
                     3;
        benchmark::DoNotOptimize(g);
      }
    }
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BuildAllLevelGeometry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
