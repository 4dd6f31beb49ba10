// Small builders for UI widgets on the 1280x720 reference canvas, shared by the scene builders.
// Positions are offsets from the anchor point in canvas units (y up).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "game/ui/palette.h"
#include "game/ui/tween_presets.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace scenes::widgets {

// Where a widget sits in its parent: an anchor point, an offset from it, and a size.
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset{0, 0};
  engine::Vec2 size{100, 100};
};

// The strip at the bottom of the screen that a banner ad may take (the smart banner: the whole
// width, 50 units high) and a margin above it: controls anchored to the bottom keep their lower
// edge at least this high, so a banner never covers one.
inline constexpr float kSafeBottom = 60;
// The bottom offset of a control `height` units tall that sits on the safe area's edge.
constexpr float aboveBanner(float height) {
  return kSafeBottom + height * 0.5f;
}

// Common anchors.
inline constexpr engine::Vec2 kCenter{0.5f, 0.5f};
inline constexpr engine::Vec2 kTop{0.5f, 1};
inline constexpr engine::Vec2 kBottom{0.5f, 0};
inline constexpr engine::Vec2 kTopLeft{0, 1};
inline constexpr engine::Vec2 kTopRight{1, 1};
inline constexpr engine::Vec2 kBottomLeft{0, 0};
inline constexpr engine::Vec2 kBottomRight{1, 0};
inline constexpr engine::Vec2 kRight{1, 0.5f};
inline constexpr engine::Vec2 kLeft{0, 0.5f};

// A bare rect (a group of widgets), active unless told otherwise.
engine::GameObject& group(engine::Engine& e, engine::GameObject& parent, std::string name,
                          Place place, bool active = true);
// A group that fills its parent, with a tinted backdrop image when `backdrop` has alpha.
engine::GameObject& page(engine::Engine& e, engine::GameObject& parent, std::string name,
                         engine::Color backdrop, bool active = false);
// Sprite names are the game's look, not only art: "panel" is a dark glass panel, "button" an
// orange key, "button_video" a green one, "star_full" / "star_empty" a gold star and its slot,
// "pedal_gas" / "pedal_brake" the pedals, "wheel" the steering wheel, and the icon names ("pause",
// "home", "retry", "next", "close", "back", "settings", "sound", "browse_left", "browse_right",
// "horn", "controls", "arrow_left", "arrow_right") round
// coloured keys with a white icon child "Icon". Any other name is drawn as that sprite. A
// `color` given replaces the look's tint.
engine::Image& image(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                     std::string sprite, std::optional<engine::Color> color = std::nullopt);
engine::Text& label(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                    std::string text, float fontSize, bool bold = false);
// An image that takes taps, with an optional caption child ("Label") and a click sound.
engine::Button& button(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                       std::string sprite, std::string caption = {});
// A popup's close key, all alike: in the top-right corner of `panel` and wholly inside it, so
// that a toast sliding in above the panel never covers it.
engine::Button& closeButton(engine::Engine& e, engine::GameObject& panel, std::string name);
// A button that is held rather than clicked (pedals, steering arrows): no click sound.
engine::Button& holdButton(engine::Engine& e, engine::GameObject& parent, std::string name,
                           Place place, std::string sprite);
// A button that reports its own name to `handler`'s OnButtonClick (the menu's router, the HUD, a
// page's behaviour), which tells its buttons apart by name.
template <class Handler>
engine::Button& reportingButton(engine::Engine& e, engine::GameObject& parent, Handler& handler,
                                const std::string& name, Place place, std::string sprite,
                                std::string caption = {}) {
  engine::Button& b = button(e, parent, name, place, std::move(sprite), std::move(caption));
  b.onClick.bind(handler, &Handler::OnButtonClick, name);
  return b;
}

// A bold text in the title colour: a page's or a panel's title, an amount to be proud of.
engine::Text& heading(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                      std::string text, float fontSize);
// The game's name ("Title"), as the splash, the loading pages and the main menu show it.
engine::Text& gameName(engine::Engine& e, engine::GameObject& parent, Place place, float fontSize);
// A drop shadow under `text`, `strength` its opacity, `offset` in canvas units (y up), so the text
// reads over a bright sky, sand or snow.
engine::Text& withShadow(engine::Text& text, float strength, engine::Vec2 offset);

// Where a panel's title sits: its size, and how far its middle is below the panel's top edge.
struct PanelTitle {
  float fontSize = 46;
  float fromTop = 50;
};
// A panel (the "panel" look, or that shape in `face`) with its title ("Title") along its top.
engine::GameObject& titledPanel(engine::Engine& e, engine::GameObject& parent, std::string name,
                                Place place, std::string title,
                                std::optional<engine::Color> face = std::nullopt,
                                PanelTitle look = {});

// A coin balance laid in `row`: a coin at the row's left and the amount beside it, bold. The
// measures differ with the room each page has for it.
struct CoinRow {
  std::string coinName = "CoinIcon";
  float coinSize = 50;
  float coinX = 30;  // the coin's middle from the row's left edge
  std::string amountName = "TotalCoinsText";
  Place amount;  // from the row's middle
  float fontSize = 36;
};
engine::Text& coinAmount(engine::Engine& e, engine::GameObject& row, CoinRow look);

// The scene's toast box "ToastBox" (resting off-screen at local x -2500; toasts slide it in and
// out) with the ToastMessage that finds it, on `canvas`. It slides in under the page's title,
// where no page keeps a button, so a message never lies over one.
void toastBox(engine::Engine& e, engine::GameObject& canvas);

// The entrance of a page's panel (the preset sits on the panel, so the page's own behaviours
// keep running while it hides itself): its parts by group, found by name under the panel ("."
// is the panel itself).
template <class Preset>
Preset& entrance(engine::GameObject& panel, std::initializer_list<const char*> above,
                 std::initializer_list<const char*> scale, std::initializer_list<const char*> below,
                 std::initializer_list<const char*> left,
                 std::initializer_list<const char*> right) {
  auto& preset = panel.addComponent<Preset>();
  auto fill = [&](TweenPanel::PartList& list, std::initializer_list<const char*> names) {
    for (const char* n : names)
      list.emplace_back(std::string_view(n) == "." ? &panel : panel.findChild(n));
  };
  fill(preset.MoveObj, above);
  fill(preset.ScaleObj, scale);
  fill(preset.MoveObj_FromDown, below);
  fill(preset.MoveObj_FromLeft, left);
  fill(preset.MoveObj_FromRight, right);
  return preset;
}

}  // namespace scenes::widgets
