// Where pictures made while the game runs (downloaded icons and banners) go to be drawn. The
// render system is one; a headless run has SpriteSizes, which keeps only names and sizes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bitmap.h"
#include "platform/core/engine.h"
#include "platform/core/sprite_art.h"

namespace engine {

class SpriteSink {
 public:
  virtual ~SpriteSink() = default;
  // The frame that last took a picture. Making a sprite costs the main thread its upload, so
  // callers that can wait (downloads) take turns: one new picture a frame.
  uint64_t lastPictureFrame = 0;
  // Registers (or replaces) the sprite `name`; false when it cannot be drawn.
  virtual bool addSprite(std::string_view name, const Bitmap& image) = 0;
  virtual std::optional<SpriteInfo> spriteInfo(std::string_view name) const = 0;
};

// The engine's sink: the first system that is one; null when there is none.
inline SpriteSink* spriteSinkOf(const Engine& engine) {
  return engine.system<SpriteSink>();
}

// Headless: the names and sizes a window would have, no pixels.
class SpriteSizes final : public EngineSystem, public SpriteSink {
 public:
  bool addSprite(std::string_view name, const Bitmap& image) override {
    if (name.empty() || image.empty()) return false;
    sizes_[std::string(name)] = {image.width, image.height, {}};
    return true;
  }
  std::optional<SpriteInfo> spriteInfo(std::string_view name) const override {
    auto it = sizes_.find(name);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, SpriteInfo, std::less<>> sizes_;
};

}  // namespace engine
