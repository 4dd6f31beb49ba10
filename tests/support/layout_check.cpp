/*
 * Walks object trees, reduces what shows in them to screen rects, and tests those rects against
 * each other or against the engine's hit test. collect() does the walk for both checks; overlaps()
 * puts the parts of several layers into one list, so a part of one layer is also compared with the
 * parts of another. unreachableButtons() uses the rects only to choose points to probe. Findings
 * come back as strings made with pathOf(), and an empty list means nothing was found.
 */
#include "support/layout_check.h"

#include <algorithm>
#include <set>

#include "support/scene_input.h"

namespace test {

namespace {

using engine::GameObject;
using engine::Rect;

// The walk starts at the object itself, so an object counts as inside itself. Both callers rely on
// that: a hit on the button's own object is a good hit, and an object listed twice is no overlap.
bool inside(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

// Where a text's letters are: its box narrowed to the width and height the letters take (the
// game's sans font runs about 0.6 of the size a letter, bold a little more).
Rect inkRect(const engine::Text& t, Rect box, float scale) {
  std::size_t longest = 0, lines = 1, run = 0;
  for (char c : t.text) {
    if (c == '\n') {
      ++lines;
      run = 0;
      continue;
    }
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so an accented letter stored in two bytes
    // counts once.
    if ((c & 0xc0) != 0x80) longest = std::max(longest, ++run);
  }
  const float em = t.fontSize * scale;
  // Ten plain letters at size 20 and scale 1 are taken as 10 * 20 * 0.56 = 112 wide and 21 high.
  // In a 300 x 50 box, centred, the ink starts 94 in from the left and 14.5 down. The box's own
  // size is the upper limit.
  const float w = std::min(box.w, static_cast<float>(longest) * em * (t.bold ? 0.62f : 0.56f));
  const float h = std::min(box.h, static_cast<float>(lines) * em * 1.05f);
  float x = box.x + (box.w - w) * 0.5f;
  if (t.align == engine::Text::Align::Left) x = box.x;
  if (t.align == engine::Text::Align::Right) x = box.x + box.w - w;
  return {x, box.y + (box.h - h) * 0.5f, w, h};
}

bool onScreen(Rect r, engine::Vec2 screen) {
  return r.x < screen.x && r.y < screen.y && r.x + r.w > 0 && r.y + r.h > 0;
}

void collect(const GameObject& o, engine::Vec2 screen, std::vector<LayoutPart>& out) {
  // An inactive object ends the walk here, so nothing beneath it is listed.
  if (!o.activeInHierarchy()) return;
  const Rect r = engine::screenRect(o, screen);
  // A toast's box is opaque and slides over whatever page is up: all of it covers, not only
  // its letters.
  if (o.name() == "ToastBox") {
    if (onScreen(r, screen)) out.push_back({&o, r});
    return;
  }
  // A disabled button falls through, and its caption is then listed as a text of its own.
  if (auto* b = o.getComponent<engine::Button>(); b && b->enabled()) {
    if (onScreen(r, screen)) out.push_back({&o, r});
    return;  // its caption and icon are the button
  }
  if (auto* t = o.getComponent<engine::Text>();
      t && t->enabled() && !t->text.empty() && t->color.a > 0.05f) {
    const engine::Canvas* canvas = engine::canvasOf(o);
    const float k = canvas ? canvas->scaleFactor(screen) : 1;
    const engine::Vec2 s = engine::widgetFrame(o, screen).scale;  // its parents' scale too
    // The smaller axis sets the letter size while a widget is stretched, and abs() keeps a
    // mirrored one positive. With a canvas factor of 0.5 and a scale of (1, 0.8), size 40 counts
    // as 16.
    const Rect ink = inkRect(*t, r, k * std::min(std::abs(s.x), std::abs(s.y)));
    if (onScreen(ink, screen)) out.push_back({&o, ink});
  }
  for (std::size_t i = 0; i < o.childCount(); ++i)
    collect(*o.child(i), screen, out);
}

bool overlap(Rect a, Rect b) {
  constexpr float kSlack = 2;  // pixels of touching that do not count
  // Rects that lie apart give a negative extent and fail the test below. Spans 0-100 and 97-200
  // share 3 pixels and count on this axis; 98-200 shares 2 and does not.
  const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

}  // namespace

std::string pathOf(const GameObject& object) {
  std::string path = object.name();
  for (const GameObject* p = object.parent(); p; p = p->parent())
    path = p->name() + "/" + path;
  return path;
}

std::vector<LayoutPart> layoutParts(const GameObject& layer, engine::Vec2 screen) {
  std::vector<LayoutPart> out;
  collect(layer, screen, out);
  return out;
}

std::vector<std::string> overlaps(const std::vector<const GameObject*>& layers,
                                  engine::Vec2 screen) {
  std::vector<LayoutPart> parts;
  for (const GameObject* l : layers)
    if (l) collect(*l, screen, parts);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const LayoutPart &a = parts[i], &b = parts[j];
      if (inside(*a.object, *b.object) || inside(*b.object, *a.object)) continue;
      if (overlap(a.rect, b.rect)) out.push_back(pathOf(*a.object) + " / " + pathOf(*b.object));
    }
  return out;
}

std::vector<std::string> overlapsOverFrames(engine::Engine& engine,
                                            const std::vector<std::string>& layerPaths, int frames,
                                            engine::Vec2 screen) {
  std::set<std::string> seen;
  std::vector<std::string> out;
  // Looks once before the first frame and once after each, so 3 frames mean 4 looks. The layers
  // are looked up anew every time, since they may appear or go during the run; a null one is
  // skipped by overlaps().
  for (int f = 0; f <= frames; ++f) {
    std::vector<const GameObject*> layers;
    for (const std::string& p : layerPaths)
      layers.push_back(engine.find(p));
    for (std::string& o : overlaps(layers, screen))
      if (seen.insert(o).second) out.push_back(std::move(o));
    if (f < frames) engine.runFrame(kFrame);
  }
  return out;
}

std::vector<std::string> unreachableButtons(engine::Engine& engine, const GameObject& layer,
                                            engine::Vec2 screen) {
  std::vector<std::string> out;
  for (const LayoutPart& p : layoutParts(layer, screen)) {
    auto* b = p.object->getComponent<engine::Button>();
    // layoutParts() also lists texts, which have no button to tap.
    if (!b || !b->interactable) continue;
    const engine::Vec2 c = p.rect.center();
    if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) continue;
    // The centre, and a finger's width in from each edge: nothing may lie over the key's face.
    const float dx = p.rect.w * 0.35f, dy = p.rect.h * 0.35f;
    // For a 200 x 100 button centred at (640, 360) the probes are x 570 and 710 and y 325 and 395,
    // besides the centre. The first one that misses reports the button and ends its probing.
    for (const engine::Vec2 at : {c, engine::Vec2{c.x - dx, c.y}, engine::Vec2{c.x + dx, c.y},
                                  engine::Vec2{c.x, c.y - dy}, engine::Vec2{c.x, c.y + dy}}) {
      GameObject* hit = engine::hitTest(engine, at, screen);
      if (hit && inside(*hit, *p.object)) continue;
      out.push_back(pathOf(*p.object) + " (hits " + (hit ? pathOf(*hit) : "nothing") + ")");
      break;
    }
  }
  return out;
}

}  // namespace test
