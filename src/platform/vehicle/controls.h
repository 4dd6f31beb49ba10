// What a driver asks of a vehicle: the one input that the player's driver, the AI and the
// autopilot all write and the car controller turns into forces.
#pragma once

#include <algorithm>
#include <cmath>

namespace vehicle {

struct Controls {
  float throttle = 0;   // 0..1
  float brake = 0;      // 0..1; held while stopped it reverses
  float steering = 0;   // -1 (left) .. 1 (right)
  float handbrake = 0;  // 0..1
};

// An input value within [lo, hi]; anything not finite (a broken device, a bad script) is 0.
inline float clean(float v, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

// Who writes a vehicle's Controls: the player's driver (PlayerDriver), or another driver that
// took them over (the AI, the autopilot).
enum class InputSource { Player, External };

}  // namespace vehicle
