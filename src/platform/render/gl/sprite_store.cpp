#include "gl/sprite_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <utility>
#include <vector>

#include "platform/core/log.h"

namespace engine::gl {

namespace {

struct Placed {
  const SpriteArt* art;
  int x = 0, y = 0;
};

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

SpriteStore::SpriteStore(Log& log, SpriteCatalogue catalogue) : log_(log) {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  // Painting is most of what start-up waits for: every sprite is painted on a thread of its
  // own (where std::async can start one) while the atlas is laid out.
  std::vector<std::pair<const SpriteArt*, std::future<Bitmap>>> painted;
  // Untextured images draw with "white", whatever art the game brings.
  std::vector<Placed> atlasItems{{&kWhiteSprite}};
  for (const SpriteArt& art : catalogue.art) {
    if (!catalogue.paint) break;
    if (art.name == kWhiteSprite.name) continue;
    painted.emplace_back(&art, std::async(catalogue.paint, std::cref(art)));
    if (!art.tileable) atlasItems.push_back({&art});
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
  while (!pack(atlasItems, width, height, pad))
    (height <= width ? height : width) += kStep;
  Bitmap atlas(width, height);
  // Transparent white, so filtering at shape edges never pulls in black.
  for (size_t i = 0; i < atlas.rgba.size(); i += 4)
    std::memset(&atlas.rgba[i], 255, 3);
  for (const Placed& p : atlasItems) {
    Bitmap art = pixelsOf(p.art);
    if (!art.hasPixels()) continue;
    for (int row = 0; row < art.height; ++row)
      std::memcpy(atlas.pixel(p.x, p.y + row), art.pixel(0, row),
                  static_cast<size_t>(art.width) * 4);
  }
  atlas_ = createTexture(buildMipChain(std::move(atlas), kLevels), TextureWrap::Clamp);
  const float sx = static_cast<float>(width), sy = static_cast<float>(height);
  for (const Placed& p : atlasItems) {
    GpuSprite g;
    g.texture = atlas_;
    g.inAtlas = true;
    g.info = {p.art->width, p.art->height, p.art->border};
    g.uv = {p.x / sx, p.y / sy, (p.x + p.art->width) / sx, (p.y + p.art->height) / sy};
    if (p.art->name == "white") {
      white_ = g;
      float cx = (p.x + p.art->width * 0.5f) / sx, cy = (p.y + p.art->height * 0.5f) / sy;
      white_.uv = {cx, cy, cx, cy};
    }
    sprites_[std::string(p.art->name)] = g;
  }
  for (auto& [art, pixels] : painted)
    if (art->tileable) add(art->name, pixels.get(), art->border);
}

SpriteStore::~SpriteStore() {
  uploader_.reset();
  for (PendingUpload& u : uploads_) {
    if (u.texture) glDeleteTextures(1, &u.texture);
    u.handle.finish(false);
  }
  for (auto& [name, sprite] : sprites_)
    release(sprite);
  if (atlas_) glDeleteTextures(1, &atlas_);
}

void SpriteStore::release(const GpuSprite& sprite) {
  if (!sprite.inAtlas && sprite.texture) glDeleteTextures(1, &sprite.texture);
}

void SpriteStore::install(std::string_view name, const GpuSprite& sprite) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) {
    release(it->second);
    it->second = sprite;
  } else {
    sprites_.emplace(std::string(name), sprite);
  }
}

bool SpriteStore::fitsTheGpu(std::string_view name, int width, int height) {
  if (width <= maxTextureSize_ && height <= maxTextureSize_) return true;
  log_.error("renderer: sprite " + std::string(name) + " is larger than the GPU allows (" +
             std::to_string(maxTextureSize_) + ")");
  return false;
}

bool SpriteStore::add(std::string_view name, const Bitmap& image, SpriteBorder border) {
  if (name.empty() || !image.hasPixels()) {
    log_.error("renderer: sprite needs a name and pixels");
    return false;
  }
  if (!fitsTheGpu(name, image.width, image.height)) return false;
  dropUploads(name);
  GpuSprite g;
  g.texture = createTexture(buildMipChain(image), TextureWrap::Repeat);
  g.info = {image.width, image.height, border};
  install(name, g);
  return true;
}

void SpriteStore::remove(std::string_view name) {
  dropUploads(name);
  auto it = sprites_.find(name);
  if (it == sprites_.end()) return;
  release(it->second);
  sprites_.erase(it);
}

SpriteUpload SpriteStore::upload(std::string_view name, std::shared_ptr<const MipChain> picture) {
  if (name.empty() || !picture || !picture->wellFormed()) {
    log_.error("renderer: sprite needs a name and a well-formed picture");
    return SpriteUpload::finished(false);
  }
  const Bitmap& base = picture->levels[0];
  if (!fitsTheGpu(name, base.width, base.height)) return SpriteUpload::finished(false);
  uploads_.push_back({std::string(name), picture, {}});
  if (uploader_) uploads_.back().job = uploader_->submit(std::move(picture));
  return uploads_.back().handle;
}

void SpriteStore::dropUploads(std::string_view name) {
  std::erase_if(uploads_, [&](PendingUpload& u) {
    if (u.name != name) return false;
    if (u.texture) glDeleteTextures(1, &u.texture);
    u.handle.finish(false);
    return true;
  });
}

void SpriteStore::useUploader(std::unique_ptr<TextureUploader> uploader) {
  uploader_ = std::move(uploader);
  if (!uploader_) return;
  // What came before it and is not begun goes to it too; what is begun is finished in frames.
  for (PendingUpload& u : uploads_)
    if (!u.job && !u.texture) u.job = uploader_->submit(u.picture);
}

void SpriteStore::pump(std::size_t budget) {
  if (uploader_) takeMade();
  copyIn(budget);
}

void SpriteStore::finishUpload(PendingUpload& u, GLuint texture) {
  const Bitmap& base = u.picture->levels[0];
  GpuSprite g;
  g.texture = texture;
  g.info = {base.width, base.height, {}};
  install(u.name, g);
  u.handle.finish(true);
}

void SpriteStore::takeMade() {
  made_.clear();
  uploader_->takeMade(made_);
  for (const TextureUploader::Made& m : made_) {
    auto it = std::find_if(uploads_.begin(), uploads_.end(),
                           [&](const PendingUpload& u) { return u.job == m.job; });
    if (it == uploads_.end()) {  // dropped while on its way
      if (m.texture) glDeleteTextures(1, &m.texture);
      continue;
    }
    if (m.texture) {
      finishUpload(*it, m.texture);
    } else {
      log_.error("renderer: sprite " + it->name + " could not be made into a texture");
      it->handle.finish(false);
    }
    uploads_.erase(it);
  }
}

void SpriteStore::copyIn(std::size_t budget) {
  bool copied = false;
  for (auto it = uploads_.begin(); it != uploads_.end();) {
    PendingUpload& u = *it;
    if (u.job) {  // the uploader's
      ++it;
      continue;
    }
    const std::vector<Bitmap>& levels = u.picture->levels;
    if (!u.texture) {
      u.texture = createEmptyTexture(levels[0].width, levels[0].height,
                                     static_cast<int>(levels.size()), TextureWrap::Repeat);
    } else {
      glBindTexture(GL_TEXTURE_2D, u.texture);
    }
    for (; u.level < levels.size(); ++u.level, u.row = 0) {
      const Bitmap& b = levels[u.level];
      while (u.row < b.height) {
        if (copied && budget == 0) return;
        const size_t rowBytes = static_cast<size_t>(b.width) * 4;
        const int rows = static_cast<int>(
            std::clamp<size_t>(budget / rowBytes, 1, static_cast<size_t>(b.height - u.row)));
        copyRows(b, static_cast<int>(u.level), u.row, rows);
        budget -= std::min(budget, rows * rowBytes);
        u.row += rows;
        copied = true;
      }
    }
    finishUpload(u, std::exchange(u.texture, 0));
    it = uploads_.erase(it);
  }
}

const GpuSprite* SpriteStore::find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine::gl
