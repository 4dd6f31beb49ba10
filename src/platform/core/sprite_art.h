// Sprite metadata, and the procedural art a renderer starts with so menus and the HUD look like a
// game before any picture is loaded. The game supplies the art; renderers only paint and place it.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "platform/core/bitmap.h"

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

// Every renderer has this one (untextured images use it), whatever the catalogue holds.
inline constexpr SpriteArt kWhiteSprite{"white", 4, 4, {}, false};

struct SpriteSheet;

// Which sprites a renderer starts with and how to paint one (anti-aliased, straight alpha).
// `paint` may be called from several threads at once, each with another piece of art.
// `takeSheet`, when set, hands over a sheet of `art` made ahead (on threads, while the window
// opens) into its argument and says true, once; after that, or unset, the renderer makes one.
struct SpriteCatalogue {
  std::span<const SpriteArt> art;
  std::function<Bitmap(const SpriteArt& art)> paint;
  std::function<bool(SpriteSheet& out)> takeSheet;
};

}  // namespace engine
