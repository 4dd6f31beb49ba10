// The on-screen driving controls and the package's one global control mode.
//
// The mode lives in the DrivingControls system of the engine (one per run), not in a static:
// the HUD switches it, the on-screen control set shows the matching widgets, and player input
// reads it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace vehicle {

enum class ControlMode { SteeringWheel, TouchButtons };

class DrivingControls final : public engine::EngineSystem {
 public:
  ControlMode mode() const { return mode_; }
  void setMode(ControlMode m) { mode_ = m; }

  // Written by the on-screen widgets each frame, read by the player's driver.
  float wheelSteer = 0;  // -1..1 from the steering wheel
  bool leftHeld = false, rightHeld = false, gasHeld = false, brakeHeld = false;
  // -1..1: how far the player's vehicle has its wheels turned (of full lock), written by
  // whoever drives the HUD; the steering wheel shows it while nobody holds the wheel, so it
  // turns with keys and pads too.
  float shownSteer = 0;

 private:
  ControlMode mode_ = ControlMode::SteeringWheel;
};

// The engine's DrivingControls, created on first use.
DrivingControls& drivingControls(engine::Engine& engine);

// The steering wheel widget: grab it and turn it about its centre (it follows the pointer's angle
// around the wheel, like a real one); it steers in proportion to its angle, and lets go of the
// steering when released. Its object turns with the pointer while held and otherwise shows the
// vehicle's own steering (DrivingControls::shownSteer), which returns to the centre at the
// vehicle's own rate. It writes DrivingControls::wheelSteer.
class SteeringWheel : public engine::Behaviour, public engine::PointerTarget {
  ENGINE_COMPONENT(SteeringWheel)
 public:
  float maxTurnDegrees = 120;  // wheel angle at full lock, either way
  float deadZone = 0.15f;      // of the radius: turns near the hub are ignored

  // The steering asked for by the pointer (0 when not held).
  float steer() const { return maxTurnDegrees > 0 ? angle_ / maxTurnDegrees : 0; }
  bool held() const { return held_; }
  // Degrees the wheel is drawn turned, positive clockwise.
  float shownDegrees() const { return shown_; }

  void onPointerDown(const engine::PointerEventData& e) override;
  void onDrag(const engine::PointerEventData& e) override;
  void onPointerUp(const engine::PointerEventData& e) override;

 protected:
  void update() override;
  void onDisabled() override;

 private:
  bool grab(const engine::PointerEventData& e, float& degrees) const;

  float angle_ = 0;      // degrees, positive: clockwise (steering right)
  float shown_ = 0;      // degrees drawn
  float lastAngle_ = 0;  // the pointer's angle around the centre at the last event
  bool haveLast_ = false;
  bool held_ = false;
};

// The on-screen control set: shows the steering wheel or the touch buttons by the mode, and
// writes the held state of its buttons into DrivingControls every frame (the wheel writes its
// own steering).
class OnScreenControls : public engine::Behaviour {
  ENGINE_COMPONENT(OnScreenControls)
 public:
  engine::Ref<engine::GameObject> steeringWheelSet;  // wheel + pedals
  engine::Ref<engine::GameObject> touchButtonSet;    // left/right + pedals
  // The widgets whose held state is read (each optional; pedals may sit in either set).
  engine::Ref<engine::Button> gasButton, brakeButton, leftButton, rightButton;
  ENGINE_REFS(steeringWheelSet, touchButtonSet, gasButton, brakeButton, leftButton, rightButton)

 protected:
  void update() override;
  void onDisabled() override;
};

}  // namespace vehicle
