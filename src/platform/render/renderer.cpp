/*
 * Holds the parts of the renderer that need no graphics: loading sprites from encoded pictures, a
 * default upload that finishes at once, and a headless renderer. The loaders and the default
 * upload all end in the virtual addSprite, so each renderer decides how a sprite is stored.
 */
#include "platform/render/renderer.h"

#include <string>
#include <unordered_map>

#include "platform/core/log.h"

namespace engine {

bool Renderer::loadSprite(std::string_view name, const std::filesystem::path& file) {
  std::optional<Bitmap> image = loadBitmap(file, log_);
  // A failed decode stops here, before addSprite could replace an earlier sprite of that name.
  return image && addSprite(name, *image);
}

bool Renderer::loadSpriteFromMemory(std::string_view name, std::span<const uint8_t> bytes) {
  std::optional<Bitmap> image = decodeBitmap(bytes, log_);
  return image && addSprite(name, *image);
}

SpriteUpload Renderer::uploadSprite(std::string_view name,
                                    std::shared_ptr<const MipChain> picture) {
  // Null is tested first, and levels[0] below relies on the picture being well formed.
  if (!picture || !picture->wellFormed()) {
    log_.error("renderer: sprite " + std::string(name) + " has no well-formed picture");
    return SpriteUpload::finished(false);
  }
  // Just the first level is passed on, with the default border; smaller levels are ignored.
  return SpriteUpload::finished(addSprite(name, picture->levels[0]));
}

namespace {

// Headless: no pixels, but the same names and sizes as a window would have.
class NullRenderer final : public Renderer {
 public:
  NullRenderer(Log& log, SpriteCatalogue sprites) : Renderer(log) {
    // The white sprite goes in first, so a catalogue entry of the same name would replace it.
    sprites_[std::string(kWhiteSprite.name)] = {kWhiteSprite.width, kWhiteSprite.height, {}};
    for (const SpriteArt& art : sprites.art)
      sprites_[std::string(art.name)] = {art.width, art.height, art.border};
  }
  void beginFrame(int, int) override {}
  void draw(const RenderFrame&) override {}
  void endFrame() override {}
  bool screenshot(const std::filesystem::path& png) override {
    log_.error("renderer: no screenshot without a window (" + png.string() + ")");
    return false;
  }
  // Nothing updates these, so every count stays zero.
  const RenderStats& stats() const override { return stats_; }
  bool addSprite(std::string_view name, const Bitmap& image, SpriteBorder border) override {
    // A rejected picture leaves the existing entry as it was.
    if (name.empty() || image.empty()) {
      log_.error("renderer: sprite needs a name and pixels");
      return false;
    }
    sprites_[std::string(name)] = {image.width, image.height, border};
    return true;
  }
  std::optional<SpriteInfo> sprite(std::string_view name) const override {
    auto it = sprites_.find(std::string(name));
    if (it == sprites_.end()) return std::nullopt;
    return it->second;
  }
  // Removing an unknown name does nothing.
  void removeSprite(std::string_view name) override { sprites_.erase(std::string(name)); }

 private:
  RenderStats stats_;
  std::unordered_map<std::string, SpriteInfo> sprites_;
};

}  // namespace

std::unique_ptr<Renderer> createNullRenderer(Log& log, SpriteCatalogue sprites) {
  return std::make_unique<NullRenderer>(log, sprites);
}

}  // namespace engine
