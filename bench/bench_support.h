// Shared by the benchmarks: quiet engines and a callgrind mode.
//
// A benchmark binary run as `NAME --instructions FRAMES` skips Google Benchmark and runs the
// scenario for FRAMES frames with callgrind collecting only those frames, so
// `valgrind --tool=callgrind --collect-atstart=no` reports instructions per frame exactly.
#pragma once

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace bench {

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
