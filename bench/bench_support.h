// Shared by the benchmarks: timing, frame-time summaries and a callgrind mode.
//
// A benchmark binary run as `NAME --instructions FRAMES` skips Google Benchmark and runs the
// scenario for FRAMES frames with callgrind collecting only those frames, so
// `valgrind --tool=callgrind --collect-atstart=no` reports instructions per frame exactly.
#pragma once

#include <time.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace bench {

inline double ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The calling thread's own CPU time in ms: what it spends, not what a busy machine takes from it.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// A series of per-frame figures: the middle one, the 99th percentile, the largest and the mean;
// all zero for an empty series.
struct Series {
  double median = 0, p99 = 0, max = 0, mean = 0;
};

inline Series summarize(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v)
    sum += x;
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back(),
          sum / static_cast<double>(v.size())};
}

// Returns true (and runs the frames) when the binary was started in callgrind mode.
inline bool runInstructionMode(int argc, char** argv, const std::function<void()>& setup,
                               const std::function<void()>& frame) {
  if (argc < 3 || std::strcmp(argv[1], "--instructions") != 0) return false;
  int frames = std::atoi(argv[2]);
  setup();
  for (int i = 0; i < 30; ++i)
    frame();  // warm up: starts, first allocations
  CALLGRIND_TOGGLE_COLLECT;
  for (int i = 0; i < frames; ++i)
    frame();
  CALLGRIND_TOGGLE_COLLECT;
  return true;
}

}  // namespace bench
