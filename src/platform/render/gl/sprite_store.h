// The GL side of the sprite registry: the procedural UI art packed into one atlas (so UI quads
// batch into few draws), tileable art and added pictures as textures of their own.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "gl/gl_util.h"
#include "platform/core/sprite_art.h"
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

  bool add(std::string_view name, const Bitmap& image, SpriteBorder border);
  void remove(std::string_view name);
  const GpuSprite* find(std::string_view name) const;
  // A plain-colour quad samples the middle of the atlas's white patch.
  const GpuSprite& white() const { return white_; }

 private:
  void release(const GpuSprite& sprite);
  Log& log_;
  GLuint atlas_ = 0;
  GpuSprite white_;
  StringMap<GpuSprite> sprites_;
};

}  // namespace engine::gl
