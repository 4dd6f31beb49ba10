#include "platform/core/sprite_sheet.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>

namespace engine {

namespace {

using Placed = SpriteSheet::Placed;

// Shelf packing, tallest first; false when the sprites do not fit in width x height.
bool pack(std::vector<Placed>& items, int width, int height, int pad) {
  std::sort(items.begin(), items.end(),
            [](const Placed& a, const Placed& b) { return a.art->height > b.art->height; });
  int x = pad, y = pad, shelf = 0;
  for (Placed& p : items) {
    if (x + p.art->width + pad > width) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    if (y + p.art->height + pad > height) return false;
    p.x = x;
    p.y = y;
    x += p.art->width + pad;
    shelf = std::max(shelf, p.art->height);
  }
  return true;
}

Bitmap whitePixels() {
  Bitmap b(kWhiteSprite.width, kWhiteSprite.height);
  std::fill(b.rgba.begin(), b.rgba.end(), uint8_t{255});
  return b;
}

}  // namespace

SpriteSheet buildSpriteSheet(const SpriteCatalogue& catalogue) {
  std::vector<std::pair<const SpriteArt*, std::future<Bitmap>>> painted;
  SpriteSheet sheet;
  // Untextured images draw with "white", whatever art the game brings.
  sheet.placed.push_back({&kWhiteSprite});
  for (const SpriteArt& art : catalogue.art) {
    if (!catalogue.paint) break;
    if (art.name == kWhiteSprite.name) continue;
    painted.emplace_back(&art, std::async(catalogue.paint, std::cref(art)));
    if (!art.tileable) sheet.placed.push_back({&art});
  }
  auto pixelsOf = [&painted](const SpriteArt* art) {
    if (art == &kWhiteSprite) return whitePixels();
    for (auto& [which, pixels] : painted)
      if (which == art) return pixels.get();
    return Bitmap{};
  };
  // Mipmaps stop at level 3, so 8 pixels of padding keep neighbours from bleeding in. The atlas
  // grows its shorter side by half a thousand pixels at a time, so that it holds little empty
  // space (a texture of any size takes mipmaps in GL ES 3; 512 keeps every level's sides whole
  // down to level 3).
  const int pad = 8, kLevels = 4, kStep = 512;
  int width = 1024, height = 1024;
  while (!pack(sheet.placed, width, height, pad))
    (height <= width ? height : width) += kStep;
  Bitmap atlas(width, height);
  // Transparent white, so filtering at shape edges never pulls in black.
  for (size_t i = 0; i < atlas.rgba.size(); i += 4)
    std::memset(&atlas.rgba[i], 255, 3);
  for (const Placed& p : sheet.placed) {
    Bitmap art = pixelsOf(p.art);
    if (!art.hasPixels()) continue;
    for (int row = 0; row < art.height; ++row)
      std::memcpy(atlas.pixel(p.x, p.y + row), art.pixel(0, row),
                  static_cast<size_t>(art.width) * 4);
  }
  sheet.atlas = buildMipChain(std::move(atlas), kLevels);
  for (auto& [art, pixels] : painted)
    if (art->tileable) sheet.tiles.emplace_back(art, buildMipChain(pixels.get()));
  return sheet;
}

}  // namespace engine
