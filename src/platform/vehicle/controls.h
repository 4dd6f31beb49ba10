// What a driver asks of a vehicle: the one input that player devices, the AI and the autopilot
// all write and the car controller turns into forces.
#pragma once

namespace vehicle {

struct Controls {
  float throttle = 0;   // 0..1
  float brake = 0;      // 0..1; held while stopped it reverses
  float steering = 0;   // -1 (left) .. 1 (right)
  float handbrake = 0;  // 0..1
};

// Where a vehicle's Controls come from.
enum class InputSource { Player, External };

}  // namespace vehicle
