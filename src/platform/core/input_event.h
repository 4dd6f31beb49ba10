// Plain input events, as the window (or a scripted input in headless runs) reports them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/math.h"

namespace engine {

enum class InputEventType : uint8_t {
  Quit,
  KeyDown,
  KeyUp,
  PointerDown,
  PointerMove,
  PointerUp,
  GamepadAdded,
  GamepadRemoved,
  GamepadButtonDown,
  GamepadButtonUp,
  GamepadAxis,
  Resized,  // width/height: the new drawable size
  FocusLost,
  FocusGained,
};

enum class PointerKind : uint8_t { Mouse, Touch };

struct InputEvent {
  InputEventType type = InputEventType::Quit;
  // Keys: the scancode name ("Space", "Escape", "Return", "Up", "W", "Left Shift", "AC Back" for
  // the Android back key). Gamepads: the button ("a", "b", "start", "dpleft", ...) or axis
  // ("leftx", "lefty", "righttrigger", ...). Valid until the next poll.
  std::string_view name;
  bool repeat = false;  // key auto-repeat
  PointerKind pointer = PointerKind::Mouse;
  // Mouse: button (1 left, 2 middle, 3 right; 0 on a move). Touch: finger. Gamepad: device.
  int64_t id = 0;
  Vec2 position;    // pointer position in drawable pixels (origin top-left)
  float value = 0;  // axis: sticks -1..1, triggers 0..1
  int width = 0, height = 0;
};

}  // namespace engine
