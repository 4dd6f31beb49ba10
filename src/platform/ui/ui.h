// The UI widget model. It exists headless: the console clicks buttons and reads texts, and the
// renderer only draws what is here.
//
// Layout: a widget's rect comes from its RectTransform (anchors in the parent rect, pivot,
// size) offset by the object's local position, in canvas units; the canvas scaler turns
// canvas units into screen pixels. Local scale and the z rotation apply about the pivot, so
// tweens that scale or move an object move its widget too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner; y grows upwards
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class RectTransform : public Component {
  ENGINE_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  void stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
  }
  // The rect in canvas units, given the parent's rect.
  Rect rectIn(const Rect& parent) const;
};

// Root of a widget tree; its scaler maps the reference resolution to the screen.
class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
  Vec2 referenceResolution{1280, 720};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.5f;  // 0: match width, 1: match height
  int sortingOrder = 0;

  // Pixels per canvas unit on a screen of the given size.
  float scaleFactor(Vec2 screen) const;
  // The canvas's own rect in canvas units.
  Rect canvasRect(Vec2 screen) const;
};

// Base of widgets that draw and can take taps.
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // takes taps
};

class Image final : public Graphic {
  ENGINE_COMPONENT(Image)
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  std::string sprite;  // sprite name; empty: a plain rectangle
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  bool preserveAspect = false;
};

class Text : public Graphic {
  ENGINE_COMPONENT(Text)
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  float fontSize = 28;
  bool bold = false;
  Align align = Align::Center;
  Text() { raycastTarget = false; }
};

// A drop shadow under the image or text on the same object: the same shape drawn first in
// `effectColor`, offset by `effectDistance` canvas units (x right, y up).
class Shadow : public Component {
  ENGINE_COMPONENT(Shadow)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{2, -2};
};

// Handlers bound to a target component, so a copied page calls its own copy.
class UiEvent {
 public:
  template <class T, class... Args, class... Bound>
  void bind(T& target, void (T::*method)(Args...), Bound&&... args) {
    listeners_.push_back({Ref<Component>(&target), [method, args...](Component& c) {
                            (static_cast<T&>(c).*method)(args...);
                          }});
  }
  void add(std::function<void()> fn) { plain_.push_back(std::move(fn)); }
  void invoke() const;
  void remapRefs(const RefRemap& remap);
  bool empty() const { return listeners_.empty() && plain_.empty(); }

 private:
  struct Listener {
    Ref<Component> target;
    std::function<void(Component&)> call;
  };
  std::vector<Listener> listeners_;
  std::vector<std::function<void()>> plain_;
};

class Button final : public Component {
  ENGINE_COMPONENT(Button)
 public:
  bool interactable = true;
  UiEvent onClick;
  Color pressedTint{0.8f, 0.8f, 0.8f, 1};
  Color disabledTint{0.55f, 0.55f, 0.55f, 0.7f};
  // Set by the pointer handling while the button is held down (drawn darker).
  bool pressed = false;

  void remapRefs(const RefRemap& remap) override { onClick.remapRefs(remap); }
  // What a tap does: runs the handlers when the button can be used.
  bool click();
};

// Where a widget sits: its rect in its own units (the pivot at the origin, before scale and
// rotation) and the map from those units to canvas units: scale, then the z rotation, then the
// offset of the pivot. A child's frame is built from its parent's, so a walk down the hierarchy
// lays out every widget once.
struct WidgetFrame {
  Rect local;
  Vec2 pivot{0.5f, 0.5f};  // where the origin sits in `local`, as a fraction of its size
  Vec2 scale{1, 1};
  float rotation = 0;  // degrees, counter-clockwise
  Vec2 offset;

  Vec2 toCanvas(Vec2 p) const;
  Vec2 toLocal(Vec2 canvasPoint) const;
  bool contains(Vec2 canvasPoint) const { return local.contains(toLocal(canvasPoint)); }
  // The scaled rect in canvas units, ignoring the rotation.
  Rect canvasRect() const;
};
// The frame of a canvas's own rect on a screen of the given size.
WidgetFrame canvasFrame(const Canvas& canvas, Vec2 screen);
// The frame of `child` inside its parent's frame.
WidgetFrame childFrame(const WidgetFrame& parent, const GameObject& child);
// The frame of any widget, walking up to its canvas (or the screen when there is none).
WidgetFrame widgetFrame(const GameObject& object, Vec2 screen);

// A press, drag or release of one pointer (the mouse or a finger), in screen pixels (y up).
struct PointerEventData {
  int64_t pointerId = 0;
  Vec2 position;       // now
  Vec2 pressPosition;  // where it went down
  Vec2 screen;         // the screen size the positions are in
};

// Widgets that follow a held pointer (a steering wheel) implement this next to their component:
// the UI input gives the press on the widget, every move while the pointer stays down (wherever
// it goes) and the release.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual void onPointerDown(const PointerEventData&) {}
  virtual void onDrag(const PointerEventData&) {}
  virtual void onPointerUp(const PointerEventData&) {}
};

// The canvas above `object` (the object itself included), or null.
Canvas* canvasOf(const GameObject& object);
// The widget's rect in screen pixels for a screen of the given size (scaled, not rotated); an
// object without a RectTransform takes its parent's rect.
Rect screenRect(const GameObject& object, Vec2 screen);
// The topmost active, tap-taking widget under `point` (screen pixels), walking canvases by
// sorting order and widgets in drawing order; rotated widgets are hit in their turned rect. Null
// when none.
GameObject* hitTest(Engine& engine, Vec2 point, Vec2 screen);

}  // namespace engine
