#include "gl/sprite_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/core/log.h"

namespace engine::gl {

namespace {

struct Placed {
  const SpriteArt* art;
  int x = 0, y = 0;
};

// Shelf packing, tallest first; false when the sprites do not fit in size x size.
bool pack(std::vector<Placed>& items, int size, int pad) {
  std::sort(items.begin(), items.end(),
            [](const Placed& a, const Placed& b) { return a.art->height > b.art->height; });
  int x = pad, y = pad, shelf = 0;
  for (Placed& p : items) {
    if (x + p.art->width + pad > size) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    if (y + p.art->height + pad > size) return false;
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

SpriteStore::SpriteStore(Log& log, SpriteCatalogue catalogue) : log_(log) {
  // Untextured images draw with "white", whatever art the game brings.
  std::vector<Placed> atlasItems{{&kWhiteSprite}};
  for (const SpriteArt& art : catalogue.art) {
    if (!catalogue.paint) break;
    if (art.name == kWhiteSprite.name) continue;
    if (art.tileable)
      add(art.name, catalogue.paint(art), art.border);
    else
      atlasItems.push_back({&art});
  }
  // Mipmaps stop at level 3, so 8 pixels of padding keep neighbours from bleeding in.
  const int pad = 8;
  int size = 1024;
  while (!pack(atlasItems, size, pad))
    size *= 2;
  Bitmap atlas(size, size);
  // Transparent white, so filtering at shape edges never pulls in black.
  for (size_t i = 0; i < atlas.rgba.size(); i += 4)
    std::memset(&atlas.rgba[i], 255, 3);
  for (const Placed& p : atlasItems) {
    Bitmap art = p.art == &kWhiteSprite ? whitePixels() : catalogue.paint(*p.art);
    for (int row = 0; row < art.height; ++row)
      std::memcpy(atlas.pixel(p.x, p.y + row), art.pixel(0, row),
                  static_cast<size_t>(art.width) * 4);
  }
  atlas_ = createTexture(atlas, TextureWrap::Clamp);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
  const float s = static_cast<float>(size);
  for (const Placed& p : atlasItems) {
    GpuSprite g;
    g.texture = atlas_;
    g.inAtlas = true;
    g.info = {p.art->width, p.art->height, p.art->border};
    g.uv = {p.x / s, p.y / s, (p.x + p.art->width) / s, (p.y + p.art->height) / s};
    if (p.art->name == "white") {
      white_ = g;
      float cx = (p.x + p.art->width * 0.5f) / s, cy = (p.y + p.art->height * 0.5f) / s;
      white_.uv = {cx, cy, cx, cy};
    }
    sprites_[std::string(p.art->name)] = g;
  }
}

SpriteStore::~SpriteStore() {
  for (auto& [name, sprite] : sprites_)
    release(sprite);
  if (atlas_) glDeleteTextures(1, &atlas_);
}

void SpriteStore::release(const GpuSprite& sprite) {
  if (!sprite.inAtlas && sprite.texture) glDeleteTextures(1, &sprite.texture);
}

bool SpriteStore::add(std::string_view name, const Bitmap& image, SpriteBorder border) {
  if (name.empty() || image.empty() ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
    log_.error("renderer: sprite needs a name and pixels");
    return false;
  }
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (image.width > maxSize || image.height > maxSize) {
    log_.error("renderer: sprite " + std::string(name) + " is larger than the GPU allows (" +
               std::to_string(maxSize) + ")");
    return false;
  }
  GpuSprite g;
  g.texture = createTexture(image, TextureWrap::Repeat);
  g.info = {image.width, image.height, border};
  auto it = sprites_.find(name);
  if (it != sprites_.end()) {
    release(it->second);
    it->second = g;
  } else {
    sprites_.emplace(std::string(name), g);
  }
  return true;
}

void SpriteStore::remove(std::string_view name) {
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return;
  release(it->second);
  sprites_.erase(it);
}

const GpuSprite* SpriteStore::find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine::gl
