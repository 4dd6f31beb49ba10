// Pointer and touch presses on the UI widgets.
//
// Each pointer (the mouse's left button, every finger) is hit-tested when it goes down, against
// the tap-taking widgets in drawing order (hitTest). Walking up from the widget hit, the first
// PointerTarget component or Button takes the pointer for as long as it is held:
//   - a PointerTarget gets the press, every move and the release (a steering wheel);
//   - a Button shows pressed while any pointer holds it (a pedal keeps the gas down even when
//     the finger slides), and clicks when the pointer is released over the same button.
// A press that hits nothing, or a widget without either, does nothing.
//
// The window loop reports events between frames; they are applied in the input pass of the next
// frame, in the order they came, so clicks run at a fixed place in the frame order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace engine {

class UiInputSystem : public EngineSystem {
 public:
  // The mouse's left button as a pointer id (fingers use their own ids).
  static constexpr int64_t kMousePointer = -1;

  // Positions in drawable pixels, y up (the widget model's frame).
  void pointerDown(int64_t id, Vec2 position);
  void pointerMove(int64_t id, Vec2 position);
  void pointerUp(int64_t id, Vec2 position);
  // Lets go of every pointer without clicking (the window lost focus).
  void cancelAll();

  void onInput(Engine& engine) override;
  void onSceneUnloading(Engine& engine) override;

  // Pointers currently holding a widget.
  size_t captured() const { return captures_.size(); }

 private:
  enum class Kind : uint8_t { Down, Move, Up, Cancel };
  struct Pending {
    Kind kind;
    int64_t id;
    Vec2 position;
  };
  struct Capture {
    int64_t id;
    Vec2 pressPosition;
    Ref<Button> button;
    Ref<Component> target;  // the component that is also a PointerTarget
  };

  void down(Engine& engine, const Pending& p);
  void move(Engine& engine, const Pending& p);
  void up(Engine& engine, const Pending& p, bool click);
  Capture* find(int64_t id);
  void release(Capture& c);

  std::vector<Pending> pending_;
  std::vector<Pending> working_;
  std::vector<Capture> captures_;
};

// The engine's UI input, created on first use.
UiInputSystem& uiInput(Engine& engine);

}  // namespace engine
