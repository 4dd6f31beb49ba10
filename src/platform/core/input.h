// Keyboard, pointer and driving-axis state for one frame, fed by a backend (window events or
// the automation console). Keys are named as SDL names them: "Space", "Escape", "Up", "W".
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/math.h"

namespace engine {

// Every key the game reads. A behaviour that reads another key adds it here, which is also the
// list the automation console accepts: a mistyped name would otherwise press nothing.
inline constexpr std::string_view kGameKeys[] = {
    "Up", "Down", "Left", "Right", "W", "A", "S", "D", "B", "Left Shift", "Space", "Escape", "P",
    "C", "R", "Return", "Keypad Enter",
    // A gamepad's buttons, as the window reports them (the player's driving input reads these).
    "Gamepad a", "Gamepad x", "Gamepad dpleft", "Gamepad dpright", "Gamepad leftshoulder",
    "Gamepad rightshoulder"};

class Input {
 public:
  bool getKey(std::string_view key) const { return held_.count(std::string(key)) > 0; }
  bool getKeyDown(std::string_view key) const { return down_.count(std::string(key)) > 0; }
  bool anyKeyHeld() const { return !held_.empty(); }

  // Backends report changes; they show in the next frame, a press also as a down edge.
  void pressKey(std::string_view key);
  void releaseKey(std::string_view key);

  // Named analogue axes in [-1, 1] (a gamepad's "Gamepad leftx", its triggers).
  float axis(std::string_view name) const;
  void setAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }

  // Pointer in screen pixels (mouse or the first touch).
  struct Pointer {
    Vec2 position;
    bool held = false;
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
  };
  const Pointer& pointer() const { return pointer_; }
  void pointerMove(Vec2 p) { pending_.position = p; }
  void pointerDown(Vec2 p);
  void pointerUp(Vec2 p);

  // Called by the engine at the start of each frame: turns reported changes into edges.
  void beginFrame();

 private:
  std::unordered_set<std::string> held_, down_;
  std::unordered_set<std::string> pendingDown_, pendingUp_;
  std::unordered_map<std::string, float> axes_;
  Pointer pointer_, pending_;
  bool pendingPress_ = false, pendingRelease_ = false;
};

}  // namespace engine
