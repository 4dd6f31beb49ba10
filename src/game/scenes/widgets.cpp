#include "game/scenes/widgets.h"

#include <string_view>

#include "game/menu/button_sound.h"
#include "game/ui/toast_message.h"

namespace scenes::widgets {

namespace {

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

constexpr engine::Color kGlass = engine::Color::hex(0x16263d, 0.93f);
constexpr engine::Color kKey = engine::Color::hex(0x16263d, 0.78f);

constexpr Look kLooks[] = {
    {"panel", "panel", kGlass},
    {"button", "button", engine::Color::hex(0xf39c12)},
    {"button_video", "button", engine::Color::hex(0x27ae60)},
    {"star_full", "star", engine::Color::hex(0xffc93c)},
    {"star_empty", "star", engine::Color::hex(0x0b1524, 0.6f)},
    {"pedal_gas", "pedal", engine::Color::hex(0x3ccf72, 0.92f)},
    {"pedal_brake", "pedal", engine::Color::hex(0xe5534b, 0.92f)},
    // Dark like the keys: a light wheel vanishes against snow and bright sand.
    {"wheel", "steering_wheel", engine::Color::hex(0x1c2a3d, 0.85f)},
    {"pause", "circle", kKey, "pause"},
    {"horn", "circle", kKey, "horn"},
    {"controls", "circle", kKey, "swap"},
    {"arrow_left", "circle", kKey, "arrow_left"},
    {"arrow_right", "circle", kKey, "arrow_right"},
    {"home", "circle", engine::Color::hex(0x3498db), "home"},
    {"retry", "circle", engine::Color::hex(0xf39c12), "retry"},
    {"next", "circle", engine::Color::hex(0x2ecc71), "play"},
    {"close", "circle", engine::Color::hex(0xe74c3c), "close"},
    {"back", "circle", engine::Color::hex(0x3498db), "arrow_left"},
    {"settings", "circle", engine::Color::hex(0x34495e), "gear"},
    {"sound", "circle", engine::Color::hex(0x8e44ad), "speaker"},
    {"browse_left", "circle", engine::Color::hex(0xf39c12), "arrow_left"},
    {"browse_right", "circle", engine::Color::hex(0xf39c12), "arrow_right"},
};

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
  rect.anchorMin = {0.2f, 0.2f};
  rect.anchorMax = {0.8f, 0.8f};
  rect.sizeDelta = {0, 0};
  auto& art = icon.addComponent<engine::Image>();
  art.sprite = look->icon;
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
  if (backdrop.a > 0) o.addComponent<engine::Image>().color = backdrop;
  o.setActive(active);
  return o;
}

engine::Image& image(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                     std::string sprite, std::optional<engine::Color> color) {
  auto& img = placed(e, parent, std::move(name), place).addComponent<engine::Image>();
  dress(e, img, std::move(sprite), color);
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
  if (!caption.empty())
    label(e, o, "Label", {kCenter, {0, 0}, place.size}, std::move(caption), place.size.y * 0.4f,
          true);
  return b;
}

void toastBox(engine::Engine& e, engine::GameObject& canvas) {
  engine::GameObject& box =
      image(e, canvas, "ToastBox", {kTop, {-2500, -165}, {640, 64}}, "panel").gameObject();
  label(e, box, "Message", {kCenter, {0, 0}, {620, 56}}, "", 28, true);
  canvas.addComponent<ToastMessage>();
}

}  // namespace scenes::widgets
