/*
 * Turns each window event into calls on two receivers: the engine's input, which gets named keys,
 * axes and one pointer, and the UI input, which gets each left-button or finger pointer. apply()
 * sorts events by type. Keyboard and gamepad buttons both end in key(), whose held list drops
 * repeated presses and unmatched releases. Pads keep their own buttons and axis values, which are
 * merged before they are passed on. releaseAll() empties the shared held state when focus is lost.
 */
#include "platform/window/window_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/ui_input.h"

namespace engine {

namespace {

// Pointer ids for the UI: the mouse's left button, or the finger.
int64_t uiPointerId(const InputEvent& e) {
  return e.pointer == PointerKind::Mouse ? UiInputSystem::kMousePointer : e.id;
}

}  // namespace

WindowInput::WindowInput(Engine& engine) : engine_(engine), ui_(uiInput(engine)) {}

// The name must not point into heldKeys_: erase() would change or destroy that string before
// releaseKey() reads it.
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

// Adds a pad at rest on its first event. The reference holds only until pads_ next grows or
// shrinks.
WindowInput::Pad& WindowInput::pad(int64_t id) {
  for (Pad& p : pads_)
    if (p.id == id) return p;
  pads_.push_back({});
  pads_.back().id = id;
  return pads_.back();
}

void WindowInput::padButton(const InputEvent& e, bool down) {
  std::string_view b = e.name;
  Pad& p = pad(e.id);
  auto it = std::find(p.held.begin(), p.held.end(), b);
  if (down == (it != p.held.end())) return;  // no change on this pad
  if (down)
    p.held.emplace_back(b);
  else
    p.held.erase(it);
  // Passes on the merged state, not this event's. If two pads hold "a" and one lets go, this sends
  // down again, which key() ignores; the key is released with the second pad.
  padKey(b, anyPadHolds(b));
}

bool WindowInput::anyPadHolds(std::string_view button) const {
  return std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) {
    return std::find(p.held.begin(), p.held.end(), button) != p.held.end();
  });
}

// A pad unplugged lets go of whatever it held.
void WindowInput::removePad(int64_t id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  // Taken out before the pad is erased, so that anyPadHolds() below asks only the remaining pads.
  const std::vector<std::string> held = std::move(it->held);
  pads_.erase(it);
  for (const std::string& b : held)
    if (!anyPadHolds(b)) padKey(b, false);
  updateAxes();
}

void WindowInput::padKey(std::string_view button, bool down) {
  padKey_.assign("Gamepad ");
  padKey_.append(button);
  key(padKey_, down);
  // B and Back are the back key, as on a phone.
  if (button == "b" || button == "back") key("Escape", down);
}

void WindowInput::padAxis(const InputEvent& e) {
  Pad& p = pad(e.id);
  // A NaN would pass through clamp and spoil the comparisons in updateAxes(), so non-finite values
  // count as 0.
  float v = std::isfinite(e.value) ? std::clamp(e.value, -1.0f, 1.0f) : 0.0f;
  if (e.name == "leftx") p.leftX = v;
  if (e.name == "lefttrigger") p.leftTrigger = std::max(0.0f, v);
  if (e.name == "righttrigger") p.rightTrigger = std::max(0.0f, v);
  updateAxes();
}

void WindowInput::updateAxes() {
  float leftX = 0, leftTrigger = 0, rightTrigger = 0;
  for (const Pad& p : pads_) {
    // Compares by size but keeps the sign: -0.8 on one pad beats 0.5 on another. On a tie the
    // earlier pad wins.
    if (std::fabs(p.leftX) > std::fabs(leftX)) leftX = p.leftX;
    leftTrigger = std::max(leftTrigger, p.leftTrigger);
    rightTrigger = std::max(rightTrigger, p.rightTrigger);
  }
  Input& in = engine_.input();
  in.setAxis("Gamepad leftx", leftX);
  in.setAxis("Gamepad lefttrigger", leftTrigger);
  in.setAxis("Gamepad righttrigger", rightTrigger);
}

void WindowInput::pointer(const InputEvent& e) {
  // Only the left mouse button presses; moves come without a button.
  if (e.pointer == PointerKind::Mouse && e.type != InputEventType::PointerMove && e.id != 1) return;
  const int64_t id = uiPointerId(e);
  Input& in = engine_.input();
  switch (e.type) {
    case InputEventType::PointerDown:
      ui_.pointerDown(id, e.position);
      // With finger 5 down first and finger 7 second, the UI follows both but the engine's pointer
      // follows 5 only. When 5 lifts, 7 does not take over; the next press does.
      if (!primaryHeld_) {
        primary_ = id;
        primaryHeld_ = true;
        in.pointerDown(e.position);
      }
      break;
    case InputEventType::PointerMove:
      ui_.pointerMove(id, e.position);
      // With nothing pressed, the mouse still moves the pointer, as hovering; a finger does not.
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
      removePad(e.id);
      break;
    case InputEventType::FocusLost:
      releaseAll();
      break;
    default:
      break;
  }
}

void WindowInput::releaseAll() {
  // key() erases the entry being released, so it gets a copy of the name, and the loop ends when
  // the list is empty.
  while (!heldKeys_.empty())
    key(std::string(heldKeys_.back()), false);
  for (Pad& p : pads_) {
    // With the buttons forgotten, a late release from a pad is no change in padButton(), and the
    // next press counts as new.
    p.held.clear();
    p.leftX = p.leftTrigger = p.rightTrigger = 0;
  }
  updateAxes();
  ui_.cancelAll();
  if (primaryHeld_) {
    primaryHeld_ = false;
    // There is no event to give a position, so the pointer is lifted where it last was.
    engine_.input().pointerUp(engine_.input().pointer().position);
  }
}

}  // namespace engine
