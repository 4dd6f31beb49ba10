/*
 * Lays out widgets, fires their events and finds the widget under a point. canvasFrame makes a
 * root frame from the screen size, and childFrame derives a child's frame from its parent's.
 * hitTest applies this down a canvas, while widgetFrame climbs to the nearest canvas and builds
 * the chain for one object. Frames are in canvas units, so hitTest divides by scaleFactor on the
 * way in and screenRect multiplies by it on the way out.
 */
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace engine {

Rect RectTransform::rectIn(const Rect& parent) const {
  float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
  float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
  // sizeDelta adds to the span between the anchors. In a parent 800 wide, anchors 0 and 1 with -20
  // give 780; anchors both at 0.5 with 100 give 100.
  float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
  Vec3 lp = transform().localPosition();
  float px = lerp(ax0, ax1, pivot.x) + lp.x, py = lerp(ay0, ay1, pivot.y) + lp.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

float Canvas::scaleFactor(Vec2 screen) const {
  // Guards the divisions and logarithms below, and canvasRect's division by the result.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
      return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms treats doubling and halving as equal opposites: sx 2 and sy 0.5 at m 0.5
  // give 1, where a plain average gives 1.25.
  return std::pow(2.0f, lerp(std::log2(sx), std::log2(sy), m));
}

Rect Canvas::canvasRect(Vec2 screen) const {
  float f = scaleFactor(screen);
  return {0, 0, screen.x / f, screen.y / f};
}

void UiEvent::invoke() const {
  // Copies: a handler may rebind buttons or load a scene.
  auto listeners = listeners_;
  auto plain = plain_;
  // Each target is looked up just before its call, so a component already gone by then is skipped.
  for (auto& l : listeners)
    if (Component* c = l.target.get()) l.call(*c);
  for (auto& f : plain)
    f();
}

void UiEvent::remapRefs(const RefRemap& remap) {
  for (auto& l : listeners_)
    remap.apply(l.target);
}

bool Button::click() {
  if (!interactable || !isActiveAndEnabled()) return false;
  // Nothing of the button is touched after this, as a handler may load another scene.
  onClick.invoke();
  return true;
}

Canvas* canvasOf(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

namespace {

// Walks parents before children and siblings in order, each match replacing the last, so the
// latest match wins. A widget that misses the point does not stop the search, since its children
// may lie outside it; an inactive one cuts off its whole branch.
void hitIn(const GameObject& o, const WidgetFrame& frame, Vec2 point, GameObject*& best) {
  if (!o.activeInHierarchy()) return;
  auto* g = o.getComponent<Graphic>();
  if (g && g->raycastTarget && g->isActiveAndEnabled() && frame.contains(point)) {
    best = const_cast<GameObject*>(&o);
  }
  for (GameObject* ch : o.children())
    hitIn(*ch, childFrame(frame, *ch), point, best);
}

}  // namespace

Vec2 WidgetFrame::toCanvas(Vec2 p) const {
  // Scales, then rotates, then moves; toLocal undoes these in reverse order.
  Vec2 s{p.x * scale.x, p.y * scale.y};
  if (rotation == 0) return offset + s;
  float a = rotation * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
  return {offset.x + s.x * cs - s.y * sn, offset.y + s.x * sn + s.y * cs};
}

Vec2 WidgetFrame::toLocal(Vec2 canvasPoint) const {
  Vec2 d = canvasPoint - offset;
  if (rotation != 0) {
    float a = -rotation * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    d = {d.x * cs - d.y * sn, d.x * sn + d.y * cs};
  }
  // A scale near 0 would divide by zero. Multiplying by 1e6 instead throws points far outside the
  // collapsed widget, except those practically at its pivot.
  auto div = [](float v, float k) { return std::fabs(k) > 1e-6f ? v / k : v * 1e6f; };
  return {div(d.x, scale.x), div(d.y, scale.y)};
}

Rect WidgetFrame::canvasRect() const {
  return {offset.x + local.x * scale.x, offset.y + local.y * scale.y, local.w * scale.x,
          local.h * scale.y};
}

WidgetFrame canvasFrame(const Canvas& canvas, Vec2 screen) {
  WidgetFrame f;
  f.local = canvas.canvasRect(screen);
  f.pivot = {0, 0};
  return f;
}

WidgetFrame childFrame(const WidgetFrame& parent, const GameObject& o) {
  Rect r;
  Vec2 pivot{0.5f, 0.5f};
  if (auto* rt = o.getComponent<RectTransform>()) {
    r = rt->rectIn(parent.local);
    pivot = rt->pivot;
  } else {
    // Without a RectTransform the object takes its parent's size, shifted by its local position.
    Vec3 lp = o.transform().localPosition();
    r = {parent.local.x + lp.x, parent.local.y + lp.y, parent.local.w, parent.local.h};
  }
  const Transform& t = o.transform();
  Vec3 s = t.localScale();
  // The identity test gives an exact 0, which lets toCanvas and toLocal skip the trigonometry.
  float z = t.localRotation() == Quat::identity() ? 0.0f : t.localEulerAngles().z;
  WidgetFrame f;
  // The pivot becomes the origin, so scale and rotation act around it: 100 by 40 with a centred
  // pivot gives {-50, -20, 100, 40}.
  f.local = {-pivot.x * r.w, -pivot.y * r.h, r.w, r.h};
  f.pivot = pivot;
  f.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
  f.rotation = parent.rotation + z;
  f.offset = parent.toCanvas({r.x + pivot.x * r.w, r.y + pivot.y * r.h});
  return f;
}

WidgetFrame widgetFrame(const GameObject& o, Vec2 screen) {
  if (auto* canvas = o.getComponent<Canvas>()) return canvasFrame(*canvas, screen);
  if (!o.parent()) {
    // With no canvas above, units are screen pixels, which matches the factor of 1 in screenRect.
    WidgetFrame f;
    f.local = {0, 0, screen.x, screen.y};
    f.pivot = {0, 0};
    return f;
  }
  return childFrame(widgetFrame(*o.parent(), screen), o);
}

Rect screenRect(const GameObject& object, Vec2 screen) {
  Rect c = widgetFrame(object, screen).canvasRect();
  Canvas* canvas = canvasOf(object);
  float k = canvas ? canvas->scaleFactor(screen) : 1;
  return {c.x * k, c.y * k, c.w * k, c.h * k};
}

GameObject* hitTest(Engine& engine, Vec2 point, Vec2 screen) {
  std::vector<Canvas*> canvases = engine.findObjectsOfType<Canvas>();
  // Higher sortingOrder comes first, and the stable sort keeps canvases of equal order as they
  // were found. The first canvas with a hit ends the search.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
  for (Canvas* c : canvases) {
    // Nested canvases are walked as part of their outer canvas.
    if (c->gameObject().parent() && canvasOf(*c->gameObject().parent())) continue;
    GameObject* best = nullptr;
    float k = c->scaleFactor(screen);
    hitIn(c->gameObject(), canvasFrame(*c, screen), {point.x / k, point.y / k}, best);
    if (best) return best;
  }
  return nullptr;
}

}  // namespace engine
