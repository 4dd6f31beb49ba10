// Window events to the engine's input: keys, gamepads, mouse and touch.
//
//   keys      by SDL scancode name ("Up", "W", "Space", "Escape", "Left Shift"), as Input says.
//             The back key is the key "Escape": Escape on a keyboard, B or Back on a gamepad,
//             and the system back key ("AC Back") all press it. Game code reads it with
//             input().getKeyDown("Escape").
//   gamepads  every button also as a key "Gamepad <button>" ("Gamepad a", "Gamepad start");
//             the driving axes the car controller reads: "Horizontal" (left stick x, or the
//             d-pad), "Gas" (right trigger, or A), "Brake" (left trigger, or X), "Handbrake"
//             (either shoulder button). Several pads add up (the strongest input wins).
//   pointers  the mouse's left button and every finger go to the UI input (buttons, the
//             steering wheel); the first one down is also Input::pointer().
// Losing the window focus lets go of every key, pad input and pointer, so nothing stays held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/input_event.h"
#include "platform/core/math.h"

namespace engine {

class Engine;
class UiInputSystem;

class WindowInput {
 public:
  explicit WindowInput(Engine& engine);

  // Applies one event (quit, resize and focus are the caller's; focus loss is also handled here).
  void apply(const InputEvent& event);
  // Lets go of everything held.
  void releaseAll();

 private:
  struct Pad {
    int64_t id = 0;
    float leftX = 0, leftTrigger = 0, rightTrigger = 0;
    bool a = false, x = false, left = false, right = false, shoulder[2] = {false, false};
  };
  void key(std::string_view name, bool down);
  void padButton(const InputEvent& e, bool down);
  void padAxis(const InputEvent& e);
  Pad& pad(int64_t id);
  void updateAxes();
  void pointer(const InputEvent& e);

  Engine& engine_;
  UiInputSystem& ui_;
  std::vector<std::string> heldKeys_;
  std::vector<Pad> pads_;
  int64_t primary_ = 0;  // the pointer that drives Input::pointer(); 0: none held
  bool primaryHeld_ = false;
  std::string padKey_;
};

}  // namespace engine
