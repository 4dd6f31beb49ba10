/*
 * Feeds window events into the engine's Input and the UI input. Apply sorts each event by type to
 * key, padButton, padAxis or pointer. Keys pass through one list of held names, so Input sees a
 * single press and a single release. Pads keep their own state, and updateAxes recomputes the
 * driving axes from all of them after each pad change. ReleaseAll resets that shared state when
 * focus is lost.
 */
#include "platform/window/window_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui_input.h"

namespace engine {

namespace {

constexpr float kStickDeadZone = 0.12f;

// Pointer ids for the UI: the mouse's left button, or the finger.
int64_t uiPointerId(const InputEvent& e) {
  // Mouse presses carry a button number and moves do not, so one fixed id ties them together for
  // the UI.
  return e.pointer == PointerKind::Mouse ? UiInputSystem::kMousePointer : e.id;
}

}  // namespace

WindowInput::WindowInput(Engine& engine) : engine_(engine), ui_(uiInput(engine)) {}

// Also ignores a release for a key not in the list, such as a key let go after releaseAll already
// released it.
void WindowInput::key(std::string_view name, bool down) {
  Input& in = engine_.input();
  auto it = std::find(heldKeys_.begin(), heldKeys_.end(), name);
  if (down) {
    if (it != heldKeys_.end()) return;  // auto-repeat, or the same key from two devices
    heldKeys_.emplace_back(name);
    in.pressKey(name);
  } else if (it != heldKeys_.end()) {
    heldKeys_.erase(it);
    in.releaseKey(name);
  }
}

WindowInput::Pad& WindowInput::pad(int64_t id) {
  for (Pad& p : pads_)
    if (p.id == id) return p;
  // Pads are added on their first button or axis event. The returned reference holds only until
  // another pad is added.
  pads_.push_back({});
  pads_.back().id = id;
  return pads_.back();
}

void WindowInput::padButton(const InputEvent& e, bool down) {
  std::string_view b = e.name;
  padKey_.assign("Gamepad ");
  padKey_.append(b);
  key(padKey_, down);
  // B and Back are the back key, as on a phone.
  if (b == "b" || b == "back") key("Escape", down);
  Pad& p = pad(e.id);
  if (b == "a") p.a = down;
  if (b == "x") p.x = down;
  if (b == "dpleft") p.left = down;
  if (b == "dpright") p.right = down;
  if (b == "leftshoulder") p.shoulder[0] = down;
  if (b == "rightshoulder") p.shoulder[1] = down;
  updateAxes();
}

void WindowInput::padAxis(const InputEvent& e) {
  Pad& p = pad(e.id);
  // NaN and infinities count as a centred axis, so they cannot reach the comparisons in
  // updateAxes.
  float v = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
  // Values inside the dead zone become exactly 0, which is what lets the d-pad take over in
  // updateAxes. Others pass unscaled: 0.11 gives 0, 0.2 stays 0.2.
  if (e.name == "leftx") p.leftX = std::fabs(v) < kStickDeadZone ? 0 : v;
  if (e.name == "lefttrigger") p.leftTrigger = std::max(0.0f, v);
  if (e.name == "righttrigger") p.rightTrigger = std::max(0.0f, v);
  updateAxes();
}

void WindowInput::updateAxes() {
  float steer = 0, gas = 0, brake = 0, handbrake = 0;
  for (const Pad& p : pads_) {
    float s = p.leftX;
    if (s == 0) s = (p.right ? 1.0f : 0.0f) - (p.left ? 1.0f : 0.0f);
    // The stronger deflection wins whatever its sign: -0.5 on one pad and 0.3 on another steer at
    // -0.5. On a tie the earlier pad keeps it.
    if (std::fabs(s) > std::fabs(steer)) steer = s;
    gas = std::max({gas, p.rightTrigger, p.a ? 1.0f : 0.0f});
    brake = std::max({brake, p.leftTrigger, p.x ? 1.0f : 0.0f});
    if (p.shoulder[0] || p.shoulder[1]) handbrake = 1;
  }
  // With no pads left these are all 0, so unplugging the last pad also centres the steering.
  Input& in = engine_.input();
  in.setAxis("Horizontal", steer);
  in.setAxis("Gas", gas);
  in.setAxis("Brake", brake);
  in.setAxis("Handbrake", handbrake);
}

void WindowInput::pointer(const InputEvent& e) {
  // Only the left mouse button presses; moves come without a button.
  if (e.pointer == PointerKind::Mouse && e.type != InputEventType::PointerMove && e.id != 1) return;
  const int64_t id = uiPointerId(e);
  Input& in = engine_.input();
  switch (e.type) {
    case InputEventType::PointerDown:
      ui_.pointerDown(id, e.position);
      // Later fingers still reach the UI, but Input follows the first until it is lifted.
      if (!primaryHeld_) {
        primary_ = id;
        primaryHeld_ = true;
        in.pointerDown(e.position);
      }
      break;
    case InputEventType::PointerMove:
      ui_.pointerMove(id, e.position);
      // With nothing held the mouse may hover; during a press only the pointer that started it
      // moves Input's position.
      if (!primaryHeld_ ? e.pointer == PointerKind::Mouse : id == primary_)
        in.pointerMove(e.position);
      break;
    case InputEventType::PointerUp:
      ui_.pointerUp(id, e.position);
      if (primaryHeld_ && id == primary_) {
        primaryHeld_ = false;
        in.pointerUp(e.position);
      }
      break;
    default:
      break;
  }
}

void WindowInput::apply(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::KeyDown:
    case InputEventType::KeyUp: {
      bool down = e.type == InputEventType::KeyDown;
      // The phone's back key is the game's back key.
      key(e.name == "AC Back" ? std::string_view("Escape") : e.name, down);
      break;
    }
    case InputEventType::PointerDown:
    case InputEventType::PointerMove:
    case InputEventType::PointerUp:
      pointer(e);
      break;
    case InputEventType::GamepadButtonDown:
    case InputEventType::GamepadButtonUp:
      padButton(e, e.type == InputEventType::GamepadButtonDown);
      break;
    case InputEventType::GamepadAxis:
      padAxis(e);
      break;
    case InputEventType::GamepadRemoved:
      std::erase_if(pads_, [&](const Pad& p) { return p.id == e.id; });
      // Must follow the erase, or the removed pad's last values would stay on the axes.
      updateAxes();
      break;
    case InputEventType::FocusLost:
      releaseAll();
      break;
    default:
      break;
  }
}

void WindowInput::releaseAll() {
  // The name is copied because key erases the list entry before passing the name on to Input; a
  // view into that entry would dangle.
  while (!heldKeys_.empty())
    key(std::string(heldKeys_.back()), false);
  for (Pad& p : pads_) {
    // Only the id survives the reset, so later events from the same pad find this entry again.
    int64_t id = p.id;
    p = {};
    p.id = id;
  }
  updateAxes();
  ui_.cancelAll();
  if (primaryHeld_) {
    primaryHeld_ = false;
    engine_.input().pointerUp(engine_.input().pointer().position);
  }
}

}  // namespace engine
