// Sprite metadata and the procedural art the UI starts with, so menus and the HUD look like a game
// before any picture is loaded: panels, buttons, stars, icons, a coin, and tileable ground
// textures for materials.
#pragma once

#include <span>
#include <string_view>

#include "platform/render/bitmap.h"

namespace engine {

// Nine-slice insets in sprite pixels: corners keep their size, edges and centre stretch.
struct SpriteBorder {
  float left = 0, top = 0, right = 0, bottom = 0;
  constexpr bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};

struct SpriteInfo {
  int width = 0, height = 0;
  SpriteBorder border;
};

struct SpriteArt {
  std::string_view name;
  int width, height;
  SpriteBorder border;
  // Repeats across a surface (material textures): kept out of the UI atlas so it can wrap.
  bool tileable;
};

// Every generated sprite: "white", "panel", "button", "circle", "ring", "star", "star_empty",
// "steering_wheel", "arrow_left", "arrow_right", "arrow_up", "arrow_down", "pause", "play",
// "gear", "coin", "close", "home", "retry", "lock", "horn", "pedal", "video" (a camera), "swap"
// (two opposed arrows), and the tileable "road" and "grass". Shapes are
// white (tint them with the item colour) except the coin and the ground textures.
std::span<const SpriteArt> proceduralSprites();
// The pixels of one of them (anti-aliased, straight alpha).
Bitmap paintSprite(const SpriteArt& art);

}  // namespace engine
