// Why an attempt failed, in the words its pre-fail caption and its level-fail page show. Every
// way to fail hands its reason to the HUD (IngameUIHandler), which keeps the first one of the
// attempt.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace fail_reason {

inline constexpr const char* kTimeUp = "TIME UP";
inline constexpr const char* kCargoLost = "CARGO LOST";
inline constexpr const char* kOutOfBounds = "OUT OF BOUNDS";
inline constexpr const char* kStuckOnRocks = "STUCK ON THE ROCKS";
// A fail zone that names no reason of its own.
inline constexpr const char* kFailZone = "OFF THE ROUTE";

}  // namespace fail_reason

// On a fail zone (tag "LFTrigger"): what its fail is called ("INTO THE WATER").
class LevelFailReason : public engine::Component {
  ENGINE_COMPONENT(LevelFailReason)
 public:
  std::string reason;
};
