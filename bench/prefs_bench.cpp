// Preference store costs: reads come from memory (target <= 1 us), every set is one committed
// transaction (target <= 0.2 ms median).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/prefs.h"

namespace {

namespace fs = std::filesystem;

// A store in a fresh temp folder with a realistic set of keys, removed afterwards.
struct BenchStore {
  BenchStore() {
    std::string pattern = (fs::temp_directory_path() / "cargohaul-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    log.setEcho(false);
    store = engine::PreferenceStore::open(dir / engine::kPrefsFileName, log);
    for (int i = 0; i < 40; ++i)
      store->setInt("key" + std::to_string(i), i);
    store->setInt("totalcoins", 1250);
    store->setString("levelstars", "031200000000000");
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  engine::Log log;
  std::unique_ptr<engine::PreferenceStore> store;
};

void BM_GetInt(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state)
    benchmark::DoNotOptimize(b.store->getInt("totalcoins"));
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state)
    benchmark::DoNotOptimize(b.store->getString("levelstars"));
}
BENCHMARK(BM_GetString);

// Times each set on its own: the median is the figure to hold against the target, the tail shows
// the occasional WAL checkpoint.
void BM_SetInt(benchmark::State& state) {
  BenchStore b;
  std::vector<double> us;
  us.reserve(1 << 16);
  int v = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    b.store->setInt("totalcoins", ++v);
    auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
