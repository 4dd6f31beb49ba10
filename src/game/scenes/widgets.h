// Small builders for UI widgets on the 1280x720 reference canvas, shared by the scene builders.
// Positions are offsets from the anchor point in canvas units (y up).
#pragma once

#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace scenes::widgets {

// Where a widget sits in its parent: an anchor point, an offset from it, and a size.
struct Place {
  engine::Vec2 anchor{0.5f, 0.5f};
  engine::Vec2 offset{0, 0};
  engine::Vec2 size{100, 100};
};

// Common anchors.
inline constexpr engine::Vec2 kCenter{0.5f, 0.5f};
inline constexpr engine::Vec2 kTop{0.5f, 1};
inline constexpr engine::Vec2 kBottom{0.5f, 0};
inline constexpr engine::Vec2 kTopLeft{0, 1};
inline constexpr engine::Vec2 kTopRight{1, 1};
inline constexpr engine::Vec2 kBottomLeft{0, 0};
inline constexpr engine::Vec2 kBottomRight{1, 0};
inline constexpr engine::Vec2 kRight{1, 0.5f};

// A bare rect (a group of widgets), active unless told otherwise.
engine::GameObject& group(engine::Engine& e, engine::GameObject& parent, std::string name,
                          Place place, bool active = true);
// A group that fills its parent, with a tinted backdrop image when `backdrop` has alpha.
engine::GameObject& page(engine::Engine& e, engine::GameObject& parent, std::string name,
                         engine::Color backdrop, bool active = false);
// Sprite names are the game's look, not only art: "panel" is a dark glass panel, "button" an
// orange key, "button_video" a green one, "star_full" / "star_empty" a gold star and its slot,
// "pedal_gas" / "pedal_brake" the pedals, "wheel" the steering wheel, and the icon names ("pause",
// "home", "retry", "next", "close", "horn", "controls", "arrow_left", "arrow_right") round
// coloured keys with a white icon child "Icon". Any other name is drawn as that sprite. A
// `color` given replaces the look's tint.
engine::Image& image(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                     std::string sprite, std::optional<engine::Color> color = std::nullopt);
engine::Text& label(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                    std::string text, float fontSize, bool bold = false);
// An image that takes taps, with an optional caption child ("Label") and a click sound.
engine::Button& button(engine::Engine& e, engine::GameObject& parent, std::string name, Place place,
                       std::string sprite, std::string caption = {});
// A button that is held rather than clicked (pedals, steering arrows): no click sound.
engine::Button& holdButton(engine::Engine& e, engine::GameObject& parent, std::string name,
                           Place place, std::string sprite);

// The toast box "ToastBox" with its "Message" and the canvas's ToastMessage: it rests off-screen
// at local x -2500, and toasts slide it in and out. Built last, so it draws over the pages.
void toastBox(engine::Engine& e, engine::GameObject& canvas);

}  // namespace scenes::widgets
