/*
 * Merges keyboard, gamepad and on-screen requests into one set of controls and writes it to the
 * cars the player drives. Drivers join a per-engine list when enabled and leave it when disabled.
 * Once the frame's input is read, that list is walked and each live driver updates its car.
 */
#include "platform/vehicle/player_input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/on_screen_controls.h"

namespace vehicle {

namespace {

constexpr float kStickDeadZone = 0.12f;
constexpr float kTriggerDeadZone = 0.08f;

// The player drivers of one engine, driven once the frame's input is read.
class PlayerDriving : public engine::EngineSystem {
 public:
  void add(PlayerDriver& d) { drivers_.emplace_back(&d); }
  void remove(PlayerDriver& d) {
    std::erase_if(drivers_, [&](const engine::Ref<PlayerDriver>& r) { return r.get() == &d; });
  }
  void onInputRead(engine::Engine&) override {
    // drive() must not enable or disable a driver, since that would change the vector during this
    // walk.
    for (const engine::Ref<PlayerDriver>& d : drivers_)
      if (PlayerDriver* driver = d.get()) driver->drive();
  }

 private:
  std::vector<engine::Ref<PlayerDriver>> drivers_;
};

PlayerDriving& playerDriving(engine::Engine& e) {
  if (auto* s = e.system<PlayerDriving>()) return *s;
  return e.addSystem<PlayerDriving>();
}

}  // namespace

Controls readPlayerControls(engine::Engine& engine) {
  const engine::Input& in = engine.input();
  auto key = [&](const char* a, const char* b) { return in.getKey(a) || in.getKey(b); };
  // Opposite keys cancel to 0, which leaves the steering to the stick or the screen.
  float steer = (key("Right", "D") ? 1.0f : 0.0f) - (key("Left", "A") ? 1.0f : 0.0f);
  float gas = key("Up", "W") ? 1.0f : 0.0f;
  float brake = key("Down", "S") ? 1.0f : 0.0f;
  float handbrake = key("Space", "Left Shift") || in.getKey("B") ? 1.0f : 0.0f;

  // The gamepads: the stick steers past its dead zone, else the d-pad; a trigger counts past
  // its own dead zone, a face button in full.
  float stick = clean(in.axis("Gamepad leftx"), -1, 1);
  // The rest of the range is not rescaled: 0.11 becomes 0, while 0.2 stays 0.2.
  if (std::abs(stick) < kStickDeadZone) stick = 0;
  if (stick == 0)
    stick =
        (in.getKey("Gamepad dpright") ? 1.0f : 0.0f) - (in.getKey("Gamepad dpleft") ? 1.0f : 0.0f);
  auto trigger = [&](const char* name) {
    float v = std::max(0.0f, clean(in.axis(name), -1, 1));
    return v > kTriggerDeadZone ? v : 0.0f;
  };
  // The comparison is strict, so a tie keeps the earlier source: a left key at -1 holds against a
  // stick at 1, and a stick against an equal screen request.
  if (std::abs(stick) > std::abs(steer)) steer = stick;
  gas = std::max({gas, trigger("Gamepad righttrigger"), in.getKey("Gamepad a") ? 1.0f : 0.0f});
  brake = std::max({brake, trigger("Gamepad lefttrigger"), in.getKey("Gamepad x") ? 1.0f : 0.0f});
  if (key("Gamepad leftshoulder", "Gamepad rightshoulder")) handbrake = 1;

  if (const DrivingControls* dc = engine.system<DrivingControls>()) {
    float wheel = clean(dc->wheelSteer, -1, 1);
    float screen = dc->mode() == ControlMode::SteeringWheel
                       ? wheel
                       : (dc->rightHeld ? 1.0f : 0.0f) - (dc->leftHeld ? 1.0f : 0.0f);
    if (std::abs(screen) > std::abs(steer)) steer = screen;
    if (dc->gasHeld) gas = 1;
    if (dc->brakeHeld) brake = 1;
  }
  // The values are matched by position, so this order must follow that of Controls.
  return {gas, brake, steer, handbrake};
}

void PlayerDriver::drive() {
  CarController* car = car_.get(*this);
  // With any other input source the car's input is left alone, so that source's values survive.
  if (car && car->inputSource == InputSource::Player) car->input = readPlayerControls(engine());
}

void PlayerDriver::onEnabled() {
  playerDriving(engine()).add(*this);
}

void PlayerDriver::onDisabled() {
  if (auto* s = engine().system<PlayerDriving>()) s->remove(*this);
}

}  // namespace vehicle
