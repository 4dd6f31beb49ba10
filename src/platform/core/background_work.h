// Work a system does off the main thread (downloads). Scripted sessions wait for it with the
// console's `settle`, so what they see does not depend on how fast the machine is.
#pragma once

#include "platform/core/engine.h"

namespace engine {

class BackgroundWork {
 public:
  virtual ~BackgroundWork() = default;
  virtual bool busy() const = 0;
};

// The engine's background work: the first system that does some; null when none does.
inline const BackgroundWork* backgroundWorkOf(const Engine& engine) {
  return engine.system<BackgroundWork>();
}

}  // namespace engine
