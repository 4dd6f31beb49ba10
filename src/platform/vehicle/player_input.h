// The player's driving input: keyboard, gamepad and the on-screen controls read into Controls.
//
// Keyboard Up/W and Down/S for throttle and brake (held at a standstill, the brake reverses),
// Left/A and Right/D for steering, Space, "Left Shift" or B for the handbrake; the input axes
// "Horizontal" (steering), "Vertical" (+ throttle, - brake), "Gas", "Brake" and "Handbrake"
// (gamepad triggers, 0..1);
// and the engine's DrivingControls (steering wheel or touch buttons, by its mode). The strongest
// steering of the three wins; pedals take the largest of theirs.
#pragma once

#include "platform/vehicle/controls.h"

namespace engine {
class Engine;
}

namespace vehicle {

Controls readPlayerControls(engine::Engine& engine);

}  // namespace vehicle
