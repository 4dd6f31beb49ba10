/*
 * Turns pointer drags and button presses into driving requests stored in the engine's one
 * DrivingControls. Pointer events only change the wheel's own angle; the next update publishes it
 * as wheelSteer. The control set shows the widgets of the current mode and copies its buttons'
 * states on each update. Disabling either component clears the requests it writes, so none stays
 * behind.
 */
#include "platform/vehicle/on_screen_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/controls.h"

namespace vehicle {

DrivingControls& drivingControls(engine::Engine& engine) {
  if (auto* c = engine.system<DrivingControls>()) return *c;
  return engine.addSystem<DrivingControls>();
}

namespace {

bool held(const engine::Ref<engine::Button>& b) {
  const engine::Button* button = b.get();
  return button && button->pressed && button->interactable && button->isActiveAndEnabled();
}

}  // namespace

// --- Steering wheel ------------------------------------------------------------------------------

bool SteeringWheel::grab(const engine::PointerEventData& e, float& degrees) const {
  engine::Rect r = engine::screenRect(gameObject(), e.screen);
  engine::Vec2 c = r.center(), d = e.position - c;
  float radius = 0.5f * std::min(std::fabs(r.w), std::fabs(r.h));
  // Close to the hub a tiny movement swings the angle widely, so none is given there. A 200 by 160
  // rect has radius 80, and the default dead zone then reaches 12 from the centre.
  if (std::hypot(d.x, d.y) < deadZone * radius) return false;
  degrees = std::atan2(d.y, d.x) * engine::kRad2Deg;
  return true;
}

void SteeringWheel::onPointerDown(const engine::PointerEventData& e) {
  held_ = true;
  // A press on the hub still holds the wheel; the first drag outside it then only sets the
  // reference angle.
  haveLast_ = grab(e, lastAngle_);
}

void SteeringWheel::onDrag(const engine::PointerEventData& e) {
  if (!held_) return;
  float now = 0;
  if (!grab(e, now)) return;  // over the hub: wait until the pointer leaves it
  if (haveLast_) {
    // The short way round; screen angles grow counter-clockwise, the wheel's clockwise.
    float delta = std::remainder(now - lastAngle_, 360.0f);
    // From 170 to -170 degrees the delta is 20, not -340, so the angle drops by 20. Clamping the
    // stored angle lets a turn back from full lock act at once.
    angle_ = std::clamp(angle_ - delta, -maxTurnDegrees, maxTurnDegrees);
  }
  lastAngle_ = now;
  haveLast_ = true;
}

void SteeringWheel::onPointerUp(const engine::PointerEventData&) {
  held_ = false;
  haveLast_ = false;
  // The vehicle's steering takes it back to the centre at its own rate.
  angle_ = 0;
}

void SteeringWheel::update() {
  DrivingControls& dc = drivingControls(engine());
  shown_ = held_ ? angle_ : clean(dc.shownSteer, -1, 1) * maxTurnDegrees;
  transform().setLocalEulerAngles({0, 0, -shown_});
  dc.wheelSteer = std::clamp(steer(), -1.0f, 1.0f);
}

void SteeringWheel::onDisabled() {
  held_ = haveLast_ = false;
  angle_ = shown_ = 0;
  transform().setLocalEulerAngles({0, 0, 0});
  if (auto* dc = engine().system<DrivingControls>()) dc->wheelSteer = 0;
}

// --- Control set ---------------------------------------------------------------------------------

void OnScreenControls::update() {
  DrivingControls& dc = drivingControls(engine());
  bool wheelMode = dc.mode() == ControlMode::SteeringWheel;
  if (engine::GameObject* set = steeringWheelSet.get()) set->setActive(wheelMode);
  if (engine::GameObject* set = touchButtonSet.get()) set->setActive(!wheelMode);

  dc.gasHeld = held(gasButton);
  dc.brakeHeld = held(brakeButton);
  // In wheel mode the arrows count as released, even if pressed when the mode changed.
  dc.leftHeld = !wheelMode && held(leftButton);
  dc.rightHeld = !wheelMode && held(rightButton);
}

void OnScreenControls::onDisabled() {
  // Hidden controls hold nothing down.
  if (auto* dc = engine().system<DrivingControls>()) {
    dc->gasHeld = dc->brakeHeld = dc->leftHeld = dc->rightHeld = false;
    dc->wheelSteer = 0;
  }
}

}  // namespace vehicle
