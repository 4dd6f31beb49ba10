#include "platform/vehicle/player_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/vehicle/on_screen_controls.h"

namespace vehicle {

Controls readPlayerControls(engine::Engine& engine) {
  const engine::Input& in = engine.input();
  auto key = [&](const char* a, const char* b) { return in.getKey(a) || in.getKey(b); };
  float steer = (key("Right", "D") ? 1.0f : 0.0f) - (key("Left", "A") ? 1.0f : 0.0f);
  float gas = key("Up", "W") ? 1.0f : 0.0f;
  float brake = key("Down", "S") ? 1.0f : 0.0f;
  float handbrake = key("Space", "Left Shift") || in.getKey("B") ? 1.0f : 0.0f;

  auto axis = [&](const char* name) {
    float v = in.axis(name);
    return std::abs(v) > 0.08f ? clean(v, -1, 1) : 0.0f;
  };
  float h = axis("Horizontal"), v = axis("Vertical");
  if (std::abs(h) > std::abs(steer)) steer = h;
  gas = std::max({gas, v, axis("Gas")});
  brake = std::max({brake, -v, axis("Brake")});
  handbrake = std::max(handbrake, axis("Handbrake"));

  if (const DrivingControls* dc = engine.system<DrivingControls>()) {
    float wheel = clean(dc->wheelSteer, -1, 1);
    float screen = dc->mode() == ControlMode::SteeringWheel
                       ? wheel
                       : (dc->rightHeld ? 1.0f : 0.0f) - (dc->leftHeld ? 1.0f : 0.0f);
    if (std::abs(screen) > std::abs(steer)) steer = screen;
    if (dc->gasHeld) gas = 1;
    if (dc->brakeHeld) brake = 1;
  }
  return {gas, brake, steer, handbrake};
}

}  // namespace vehicle
