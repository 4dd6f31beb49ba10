// Window events to the engine's input: keys, gamepads, mouse and touch.
//
//   keys      by SDL scancode name ("Up", "W", "Space", "Escape", "Left Shift"), as Input says.
//             The back key is the key "Escape": Escape on a keyboard, B or Back on a gamepad,
//             and the system back key ("AC Back") all press it. Game code reads it with
//             input().getKeyDown("Escape").
//   gamepads  as they are, for the player's input to bind (vehicle/player_input.h): every
//             button as a key "Gamepad <button>" ("Gamepad a", "Gamepad start"), held while
//             any pad holds it; the axes "Gamepad leftx" (-1..1, the pad that leans furthest),
//             "Gamepad lefttrigger" and "Gamepad righttrigger" (0..1, the furthest pressed).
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
    std::vector<std::string> held;  // its buttons held down
  };
  void key(std::string_view name, bool down);
  void padButton(const InputEvent& e, bool down);
  void padKey(std::string_view button, bool down);
  void padAxis(const InputEvent& e);
  Pad& pad(int64_t id);
  void removePad(int64_t id);
  bool anyPadHolds(std::string_view button) const;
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
