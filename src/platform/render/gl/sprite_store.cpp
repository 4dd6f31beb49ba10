/*
 * Keeps the renderer's pictures as textures under their names. At start-up the catalogue's sprites
 * go into one shared atlas, while its tiles get textures of their own so that they can repeat.
 * Later pictures arrive either at once, through add, or as queued uploads that pump moves forward:
 * an uploader makes the texture if there is one, otherwise rows are copied in within a byte
 * budget. Both ways end in install, which replaces what had the name before. A sprite in the atlas
 * does not own its texture, so only the destructor deletes that one.
 */
#include "gl/sprite_store.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/sprite_sheet.h"

namespace engine::gl {

SpriteStore::SpriteStore(Log& log, SpriteCatalogue catalogue) : log_(log) {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  SpriteSheet sheet;
  // The sheet is built here if the catalogue offers no takeSheet or that call returns false.
  if (!catalogue.takeSheet || !catalogue.takeSheet(sheet)) sheet = buildSpriteSheet(catalogue);
  if (!sheet.atlas.wellFormed()) return;  // no white either: a catalogue that paints nothing
  atlas_ = createTexture(sheet.atlas, TextureWrap::Clamp);
  const float sx = static_cast<float>(sheet.atlas.levels[0].width);
  const float sy = static_cast<float>(sheet.atlas.levels[0].height);
  // Each copy is let go of once the GL has its own: the whole sheet is tens of megabytes.
  sheet.atlas = MipChain{};
  for (const SpriteSheet::Placed& p : sheet.placed) {
    GpuSprite g;
    g.texture = atlas_;
    g.inAtlas = true;
    g.info = {p.art->width, p.art->height, p.art->border};
    // Corners as fractions of the atlas: in one 1024 wide, a sprite at x 128 of width 64 runs from
    // 0.125 to 0.1875.
    g.uv = {p.x / sx, p.y / sy, (p.x + p.art->width) / sx, (p.y + p.art->height) / sy};
    if (p.art->name == kWhiteSprite.name) {
      white_ = g;
      float cx = (p.x + p.art->width * 0.5f) / sx, cy = (p.y + p.art->height * 0.5f) / sy;
      // Both corners are the sprite's centre, so a quad of any size reads that one point and
      // filtering does not reach the neighbours in the atlas. The entry stored under the name
      // below keeps its full rectangle.
      white_.uv = {cx, cy, cx, cy};
    }
    sprites_[std::string(p.art->name)] = g;
  }
  for (auto& [art, chain] : sheet.tiles) {
    if (chain.wellFormed() && fitsTheGpu(art->name, art->width, art->height))
      addChain(art->name, chain, art->border);
    chain = MipChain{};
  }
}

SpriteStore::~SpriteStore() {
  uploader_.reset();
  for (PendingUpload& u : uploads_) {
    if (u.texture) glDeleteTextures(1, &u.texture);
    // Whoever still holds the handle learns that the picture will not come.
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
    // For a sprite in the atlas this deletes nothing: its pixels stay there unused, and white_
    // keeps pointing at them even if the white sprite's name is replaced.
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
  addChain(name, buildMipChain(image), border);
  return true;
}

void SpriteStore::addChain(std::string_view name, const MipChain& chain, SpriteBorder border) {
  // Without this, an older upload of the same name could finish later and replace the newer
  // picture.
  dropUploads(name);
  GpuSprite g;
  g.texture = createTexture(chain, TextureWrap::Repeat);
  g.info = {chain.levels[0].width, chain.levels[0].height, border};
  install(name, g);
}

void SpriteStore::remove(std::string_view name) {
  // Pending uploads go first, even if no sprite has the name yet, or one would bring the sprite
  // back after its removal.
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
  // The entry takes its own reference before the picture is moved to the uploader below, as
  // finishUpload reads the size from it.
  uploads_.push_back({std::string(name), picture, {}});
  if (uploader_) uploads_.back().job = uploader_->submit(std::move(picture));
  return uploads_.back().handle;
}

// A job already with the uploader is not called back. Its entry goes now, and takeMade deletes the
// texture when it arrives and finds no entry.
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
  // Installed before the handle reports success, so that find() already has the sprite by then.
  // From here the texture belongs to sprites_, and the caller has to erase the upload.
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

// Uploads are served in the order they came, and the budget counts bytes. The first row goes in
// even if the budget is 0, so each call with work to do makes progress.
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
      // copyRows writes to the bound texture, and other drawing may have bound another since the
      // last call.
      glBindTexture(GL_TEXTURE_2D, u.texture);
    }
    // Level and row live in the upload, so the loop resumes where the last call returned. The row
    // goes back to 0 only on moving to the next level.
    for (; u.level < levels.size(); ++u.level, u.row = 0) {
      const Bitmap& b = levels[u.level];
      while (u.row < b.height) {
        if (copied && budget == 0) return;
        const size_t rowBytes = static_cast<size_t>(b.width) * 4;
        // A budget of 10000 with rows of 4096 bytes copies 2 rows, then 1 more for the 1808 left,
        // and stops. A call thus exceeds its budget by less than one row.
        const int rows = static_cast<int>(
            std::clamp<size_t>(budget / rowBytes, 1, static_cast<size_t>(b.height - u.row)));
        copyRows(b, static_cast<int>(u.level), u.row, rows);
        budget -= std::min(budget, rows * rowBytes);
        u.row += rows;
        copied = true;
      }
    }
    // The upload's own texture is set to 0 as the sprite takes it over, so it has a single owner.
    finishUpload(u, std::exchange(u.texture, 0));
    it = uploads_.erase(it);
  }
}

// A name whose first upload is still pending gives null, and during a replacement the old picture
// is returned until the new one is complete.
const GpuSprite* SpriteStore::find(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine::gl
