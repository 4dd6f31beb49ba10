/*
 * Turns a name, a place and a look into UI objects for the scene builders. Fixed-size widgets
 * start in placed(), which makes the object and its rect; image() and holdButton() then pass their
 * Image through dress(), which looks the sprite name up in a table of art, tint and icon. The
 * richer widgets are layered on these: button() adds sound and caption to holdButton(), and
 * titledPanel() puts a heading on an image(). Pages are the exception, stretching to their parent
 * instead of taking a Place.
 */
#include "game/scenes/widgets.h"

#include <string_view>

#include "game/menu/button_sound.h"
#include "game/ui/toast_message.h"

namespace scenes::widgets {

namespace {

// Both anchors are the same point, so sizeDelta is the widget's actual size rather than a margin
// against the parent. The offset goes in as the local position.
engine::GameObject& placed(engine::Engine& e, engine::GameObject& parent, std::string name,
                           Place place) {
  engine::GameObject& o = e.createObject(std::move(name), &parent);
  auto& rect = o.addComponent<engine::RectTransform>();
  rect.anchorMin = rect.anchorMax = place.anchor;
  rect.sizeDelta = place.size;
  o.transform().setLocalPosition({place.offset.x, place.offset.y, 0});
  return o;
}

// How a sprite name is dressed: the art drawn, its tint, and for round keys the icon on top.
struct Look {
  std::string_view name;
  std::string_view art;
  engine::Color tint;
  std::string_view icon = {};  // non-empty: `art` is the key's face, the icon a white child
};

using namespace palette;

// Keyed by the sprite name callers pass. Keep names unique: dress() scans the whole table and the
// last match would win.
constexpr Look kLooks[] = {
    {"panel", "panel", kGlass},
    {"button", "button", kOrange},
    {"button_video", "button", kGreen},
    {"star_full", "star", kGold},
    {"star_empty", "star", kStarSlot},
    {"pedal_gas", "pedal", kGas},
    {"pedal_brake", "pedal", kBrake},
    // Dark like the keys: a light wheel vanishes against snow and bright sand.
    {"wheel", "steering_wheel", kWheel},
    {"pause", "circle", kKey, "pause"},
    {"horn", "circle", kKey, "horn"},
    {"controls", "circle", kKey, "swap"},
    {"arrow_left", "circle", kKey, "arrow_left"},
    {"arrow_right", "circle", kKey, "arrow_right"},
    {"home", "circle", kBlue, "home"},
    {"retry", "circle", kOrange, "retry"},
    {"next", "circle", kEmerald, "play"},
    {"close", "circle", kRed, "close"},
    {"back", "circle", kBlue, "arrow_left"},
    {"settings", "circle", kSlate, "gear"},
    {"sound", "circle", kPurple, "speaker"},
    {"browse_left", "circle", kOrange, "arrow_left"},
    {"browse_right", "circle", kOrange, "arrow_right"},
};

// Applies a look to `img`. "pause", for instance, draws "circle" tinted kKey and adds a child with
// the "pause" icon. A given colour replaces the tint of the face only, never that of the icon. A
// name without a look is used as the sprite itself, white by default.
void dress(engine::Engine& e, engine::Image& img, std::string sprite,
           std::optional<engine::Color> color) {
  const Look* look = nullptr;
  for (const Look& l : kLooks)
    if (l.name == sprite) look = &l;
  if (!look) {
    img.sprite = std::move(sprite);
    img.color = color.value_or(engine::Color::white());
    return;
  }
  img.sprite = look->art;
  img.color = color.value_or(look->tint);
  if (look->icon.empty()) return;
  engine::GameObject& icon = e.createObject("Icon", &img.gameObject());
  auto& rect = icon.addComponent<engine::RectTransform>();
  // Anchors at 0.2 and 0.8 with no extra size keep the icon to the middle 60% of the key at any
  // size: 42 units on a 70-unit key.
  rect.anchorMin = {0.2f, 0.2f};
  rect.anchorMax = {0.8f, 0.8f};
  rect.sizeDelta = {0, 0};
  auto& art = icon.addComponent<engine::Image>();
  art.sprite = look->icon;
  // The icon lies over the key's face, which is the part that has to receive the tap.
  art.raycastTarget = false;
  art.preserveAspect = true;
}

}  // namespace

engine::GameObject& group(engine::Engine& e, engine::GameObject& parent, std::string name,
                          Place place, bool active) {
  engine::GameObject& o = placed(e, parent, std::move(name), place);
  o.setActive(active);
  return o;
}

engine::GameObject& page(engine::Engine& e, engine::GameObject& parent, std::string name,
                         engine::Color backdrop, bool active) {
  engine::GameObject& o = e.createObject(std::move(name), &parent);
  o.addComponent<engine::RectTransform>().stretchToParent();
  // A transparent page gets no Image at all, so callers may look for one only after passing a
  // colour with alpha.
  if (backdrop.a > 0) o.addComponent<engine::Image>().color = backdrop;
  o.setActive(active);
  return o;
}

engine::Image& image(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                     std::string sprite, std::optional<engine::Color> color) {
  auto& img = placed(e, parent, std::move(name), place).addComponent<engine::Image>();
  dress(e, img, std::move(sprite), color);
  // Plain images never catch taps. This is why holdButton() builds its own Image instead of
  // calling this.
  img.raycastTarget = false;
  return img;
}

engine::Text& label(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                    std::string text, float fontSize, bool bold) {
  auto& t = placed(e, parent, std::move(name), place).addComponent<engine::Text>();
  t.text = std::move(text);
  t.fontSize = fontSize;
  t.bold = bold;
  return t;
}

// The base of button() as well, so anything added here reaches both held and clicked keys.
engine::Button& holdButton(engine::Engine& e, engine::GameObject& parent, std::string name,
                           Place place, std::string sprite) {
  engine::GameObject& o = placed(e, parent, std::move(name), place);
  dress(e, o.addComponent<engine::Image>(), std::move(sprite), std::nullopt);
  return o.addComponent<engine::Button>();
}

engine::Button& button(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                       std::string sprite, std::string caption) {
  engine::Button& b = holdButton(e, parent, std::move(name), place, std::move(sprite));
  engine::GameObject& o = b.gameObject();
  o.addComponent<ButtonSound>();
  // The caption fills the key, and its font follows the height: an 80-unit key gets size 32.
  if (!caption.empty())
    label(e, o, "Label", {kCenter, {0, 0}, place.size}, std::move(caption), place.size.y * 0.4f,
          true);
  return b;
}

engine::Button& closeButton(engine::Engine& e, engine::GameObject& panel, std::string name) {
  constexpr float kSize = 70, kInset = 24;
  // The offset is to the key's middle: 24 + 35 = 59 units in from the top and right edges, which
  // leaves a 24-unit margin on both sides.
  constexpr float kCentre = kInset + kSize / 2;
  return button(e, panel, std::move(name), {kTopRight, {-kCentre, -kCentre}, {kSize, kSize}},
                "close");
}

engine::Text& heading(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                      std::string text, float fontSize) {
  engine::Text& t = label(e, parent, std::move(name), place, std::move(text), fontSize, true);
  t.color = palette::kTitle;
  return t;
}

engine::Text& gameName(engine::Engine& e, engine::GameObject& parent, Place place, float fontSize) {
  return heading(e, parent, "Title", place, "CARGO HAUL", fontSize);
}

// Returns the same text, so the call can wrap a label or heading as it is built.
engine::Text& withShadow(engine::Text& text, float strength, engine::Vec2 offset) {
  auto& shadow = text.gameObject().addComponent<engine::Shadow>();
  shadow.effectColor = {0, 0, 0, strength};
  shadow.effectDistance = offset;
  return text;
}

// Without a face colour the panel keeps the tint of the "panel" look. The title is 40 units
// narrower than the panel, and `fromTop` is negated because y points up. The panel comes from
// image(), so it stops no taps itself; a popup relies on its backdrop for that.
engine::GameObject& titledPanel(engine::Engine& e, engine::GameObject& parent, std::string name,
                                Place place, std::string title, std::optional<engine::Color> face,
                                PanelTitle look) {
  engine::GameObject& p = image(e, parent, std::move(name), place, "panel", face).gameObject();
  heading(e, p, "Title", {kTop, {0, -look.fromTop}, {place.size.x - 40, 70}}, std::move(title),
          look.fontSize);
  return p;
}

engine::Text& coinAmount(engine::Engine& e, engine::GameObject& row, CoinRow look) {
  // Anchored to the row's left edge at mid-height: with the default measures the coin spans 5 to
  // 55 units from that edge.
  image(e, row, std::move(look.coinName),
        {{0, 0.5f}, {look.coinX, 0}, {look.coinSize, look.coinSize}}, "coin");
  // Shows "0" until the caller writes the balance into the returned text.
  return label(e, row, std::move(look.amountName), look.amount, "0", look.fontSize, true);
}

void toastBox(engine::Engine& e, engine::GameObject& canvas) {
  // Top-anchored, so y -165 with height 64 covers 133 to 197 units below the canvas top. At x
  // -2500 its right edge is at -2180, far beyond the canvas edge at -640.
  engine::GameObject& box =
      image(e, canvas, "ToastBox", {kTop, {-2500, -165}, {640, 64}}, "panel").gameObject();
  label(e, box, "Message", {kCenter, {0, 0}, {620, 56}}, "", 28, true);
  canvas.addComponent<ToastMessage>();
}

}  // namespace scenes::widgets
