// The sprites a renderer starts with, painted, laid out and mipmapped on the processor: the UI
// art packed into one atlas (so UI quads batch into few draws), tileable art as pictures of their
// own. No GL is needed to make one, so it can be made on threads while the window opens.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/bitmap.h"
#include "platform/core/sprite_art.h"

namespace engine {

struct SpriteSheet {
  struct Placed {
    const SpriteArt* art;
    int x = 0, y = 0;  // its top-left corner in the atlas, in pixels
  };
  MipChain atlas;
  std::vector<Placed> placed;  // kWhiteSprite among them
  std::vector<std::pair<const SpriteArt*, MipChain>> tiles;
};

// Paints every sprite of `catalogue` (each on a thread of its own where one can be started) and
// lays them out. Tileable art keeps every mip level; the atlas stops at level 3.
SpriteSheet buildSpriteSheet(const SpriteCatalogue& catalogue);

}  // namespace engine
