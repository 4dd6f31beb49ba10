// The GL side of the sprite registry: the procedural UI art packed into one atlas (so UI quads
// batch into few draws), tileable art and added pictures as textures of their own.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gl/gl_util.h"
#include "gl/texture_uploader.h"
#include "platform/core/sprite_art.h"
#include "platform/core/sprite_sink.h"
#include "platform/render/ui_geometry.h"

namespace engine::gl {

struct GpuSprite {
  GLuint texture = 0;
  UvRect uv;
  SpriteInfo info;
  bool inAtlas = false;
};

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <class T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;

class SpriteStore {
 public:
  SpriteStore(Log& log, SpriteCatalogue catalogue);
  ~SpriteStore();
  SpriteStore(const SpriteStore&) = delete;
  SpriteStore& operator=(const SpriteStore&) = delete;

  // Both drop the uploads of `name` still under way.
  bool add(std::string_view name, const Bitmap& image, SpriteBorder border);
  void remove(std::string_view name);
  // Queues `picture` to be copied in by pump(); the sprite replaces any earlier one of its name
  // when the last level is in. Refused at once when it is not well formed or too large.
  SpriteUpload upload(std::string_view name, std::shared_ptr<const MipChain> picture);
  // With an uploader, queued pictures become textures on its thread (those queued before it
  // and not begun too); without, pump() copies them in.
  void useUploader(std::unique_ptr<TextureUploader> uploader);
  // Takes in what the uploader has made, and copies about `budget` bytes of the queued pictures
  // it does not have, oldest first, in whole rows (at least one). Binds the textures it fills to
  // GL_TEXTURE_2D.
  void pump(std::size_t budget);
  const GpuSprite* find(std::string_view name) const;
  // A plain-colour quad samples the middle of the atlas's white patch.
  const GpuSprite& white() const { return white_; }

 private:
  struct PendingUpload {
    std::string name;
    std::shared_ptr<const MipChain> picture;
    SpriteUpload handle;
    uint64_t job = 0;    // the uploader's, when it has one
    GLuint texture = 0;  // otherwise made by the first pump that reaches it
    size_t level = 0;
    int row = 0;
  };
  // A tileable picture of its own, `chain` its mip levels.
  void addChain(std::string_view name, const MipChain& chain, SpriteBorder border);
  void finishUpload(PendingUpload& u, GLuint texture);
  void copyIn(std::size_t budget);
  void takeMade();
  void release(const GpuSprite& sprite);
  void install(std::string_view name, const GpuSprite& sprite);
  bool fitsTheGpu(std::string_view name, int width, int height);
  void dropUploads(std::string_view name);
  Log& log_;
  GLint maxTextureSize_ = 0;
  std::deque<PendingUpload> uploads_;
  std::unique_ptr<TextureUploader> uploader_;
  std::vector<TextureUploader::Made> made_;  // kept between frames
  GLuint atlas_ = 0;
  GpuSprite white_;
  StringMap<GpuSprite> sprites_;
};

}  // namespace engine::gl
