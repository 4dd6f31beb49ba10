#include "platform/core/launch_clock.h"

#include <chrono>

namespace engine {

namespace {
// Initialized with the program's other statics, before main().
const std::chrono::steady_clock::time_point kLaunched = std::chrono::steady_clock::now();
}  // namespace

double millisecondsSinceLaunch() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kLaunched)
      .count();
}

}  // namespace engine
