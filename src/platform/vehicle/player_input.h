// The player's driving input, and the driver who puts it on a car.
//
// Every binding of the player's devices is here; the window hands the gamepads over raw (the
// keys "Gamepad <button>" and the axes "Gamepad leftx", "Gamepad lefttrigger", "Gamepad
// righttrigger"):
//   steering   Left/A and Right/D; the left stick (past a dead zone), else the d-pad
//   throttle   Up/W; the right trigger; the pad's A
//   brake      Down/S (held at a standstill, the brake reverses); the left trigger; the pad's X
//   handbrake  Space, "Left Shift" or B; either shoulder button
// and the engine's DrivingControls (steering wheel or touch buttons, by its mode). The strongest
// steering of the three wins; pedals take the largest of theirs.
#pragma once

#include "platform/core/cached_component.h"
#include "platform/core/component.h"
#include "platform/vehicle/controls.h"

namespace engine {
class Engine;
}

namespace vehicle {

class CarController;

Controls readPlayerControls(engine::Engine& engine);

// The player at the wheel of the CarController on its object: while the car's input source is
// the player, it writes the car's controls from the player's devices, as the AI and the
// autopilot write theirs. It writes them as soon as the frame's input is read, before the
// physics steps, so a key reaches the wheels in the step that sees it.
class PlayerDriver : public engine::Behaviour {
  ENGINE_COMPONENT(PlayerDriver)
 public:
  // The controls of this frame on the car, if the player drives it.
  void drive();

 protected:
  void onEnabled() override;
  void onDisabled() override;

 private:
  engine::CachedComponent<CarController> car_;
};

}  // namespace vehicle
