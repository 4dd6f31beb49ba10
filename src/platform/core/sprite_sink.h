// Where pictures made while the game runs (downloaded icons and banners) go to be drawn. The
// render system is one; a headless run has SpriteSizes, which keeps only names and sizes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/bitmap.h"
#include "platform/core/engine.h"
#include "platform/core/sprite_art.h"

namespace engine {

// A picture on its way in; copies share it, and a routine can `co_await` it. The sink finishes
// it once the sprite can be drawn, or when it was refused or dropped.
class SpriteUpload {
 public:
  // One already finished.
  static SpriteUpload finished(bool ok) {
    SpriteUpload u;
    u.finish(ok);
    return u;
  }
  bool isDone() const { return state_->done; }
  bool succeeded() const { return state_->done && state_->ok; }
  // For the sink; the first call counts.
  void finish(bool ok) const {
    if (state_->done) return;
    state_->done = true;
    state_->ok = ok;
  }

 private:
  struct State {
    bool done = false, ok = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class SpriteSink {
 public:
  virtual ~SpriteSink() = default;
  // Registers (or replaces) the sprite `name` at once; false when it cannot be drawn.
  virtual bool addSprite(std::string_view name, const Bitmap& image) = 0;
  // The same for a picture that can wait (a download): a sink with a GPU behind it copies a
  // bounded share of the pixels a frame, so pictures that arrive together never stall one frame.
  // The sprite appears (or replaces the earlier one) when the upload is done.
  virtual SpriteUpload uploadSprite(std::string_view name,
                                    std::shared_ptr<const MipChain> picture) {
    return SpriteUpload::finished(picture && picture->wellFormed() &&
                                  addSprite(name, picture->levels[0]));
  }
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
  // A picture's size is all it keeps, so one decoded to its size alone will do.
  SpriteUpload uploadSprite(std::string_view name,
                            std::shared_ptr<const MipChain> picture) override {
    return SpriteUpload::finished(picture && !picture->levels.empty() &&
                                  addSprite(name, picture->levels[0]));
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
