// The renderer seam: the scene layer fills a RenderFrame each frame and hands it over.
//
//   renderer->beginFrame(w, h);   // drawable pixels
//   renderer->draw(frame);        // one full frame: world, then UI
//   renderer->endFrame();         // present
//
// The GL renderer draws into a window; the null renderer draws nothing but keeps the sprite
// registry (pictures are still decoded and checked) so headless runs behave the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/core/sprite_art.h"
#include "platform/core/sprite_sink.h"
#include "platform/render/picture_codec.h"
#include "platform/render/render_frame.h"

namespace engine {

class Log;

struct RenderStats {
  int drawCalls = 0;  // of the last drawn frame, sky and UI included
  int triangles = 0;
  int culled = 0;        // draw items and batch groups outside the view
  int cachedMeshes = 0;  // meshes with a GPU copy
  int cachedTexts = 0;   // rendered strings kept as textures
};

struct RendererOptions {
  // Samples per pixel; 0 or 1: none. kAutoMsaa: 4 on a GPU, none on a software rasterizer, where
  // multisampling doubles the frame time.
  static constexpr int kAutoMsaa = -1;
  int msaaSamples = kAutoMsaa;
  // The procedural sprites it starts with.
  SpriteCatalogue sprites;
  // Uploaded pictures become textures on a thread of their own (when the surface can give it a
  // GL context); otherwise, or when this is off, the frame copies this many bytes of them in
  // (at least one row of one picture). 2 MiB takes a software rasterizer about a third of a
  // millisecond.
  bool textureThread = true;
  std::size_t uploadBytesPerFrame = 2 * 1024 * 1024;
  // Texels on a side of the sun's shadow map, which gives the moving things near the camera
  // (every opaque draw item that is not static) real shadows on whatever lies under them; blob
  // shadows stand in beyond it. 0: blob shadows only.
  int shadowMapSize = 1024;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void beginFrame(int drawableWidth, int drawableHeight) = 0;
  virtual void draw(const RenderFrame& frame) = 0;
  virtual void endFrame() = 0;
  // Writes the last drawn frame as a PNG; false with an error line when there is none or the
  // file cannot be written.
  virtual bool screenshot(const std::filesystem::path& png) = 0;
  virtual const RenderStats& stats() const = 0;

  // Named sprites, shared by UI items and material textures. A name given again replaces the
  // earlier picture.
  virtual bool addSprite(std::string_view name, const Bitmap& image, SpriteBorder border = {}) = 0;
  virtual std::optional<SpriteInfo> sprite(std::string_view name) const = 0;
  virtual void removeSprite(std::string_view name) = 0;
  // Adds a picture over the coming frames (see SpriteSink::uploadSprite); this one adds it at
  // once. A removeSprite or addSprite of the same name drops the uploads of it still under way.
  virtual SpriteUpload uploadSprite(std::string_view name, std::shared_ptr<const MipChain> picture);
  // PNG/JPEG from a file or from downloaded bytes; false with an error line when the data is not
  // a usable picture (the earlier sprite of that name, if any, stays).
  bool loadSprite(std::string_view name, const std::filesystem::path& file);
  bool loadSpriteFromMemory(std::string_view name, std::span<const uint8_t> bytes);

 protected:
  explicit Renderer(Log& log) : log_(log) {}
  Log& log_;
};

struct PixelSize {
  int width = 0, height = 0;
};

// A GL context sharing textures with a surface's, for a worker thread. Made and destroyed on
// the surface's thread, while current nowhere else.
class SharedGlContext {
 public:
  virtual ~SharedGlContext() = default;
  // Makes it current on the calling thread; false when it cannot be.
  virtual bool makeCurrent() = 0;
  // Leaves it current nowhere (called on the thread it is current on).
  virtual void release() = 0;
};

// What the GL renderer draws into: a window with a current GL ES 3 context.
class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual PixelSize drawableSize() const = 0;  // pixels
  virtual void swap() = 0;
  // Null when the platform cannot make one; the renderer then copies pictures in a share each
  // frame on its own thread.
  virtual std::unique_ptr<SharedGlContext> createSharedContext() { return nullptr; }
};

// Needs the surface's GL context to outlive the renderer. Fonts are read from
// `assetRoot`/fonts. Null (with an error line) when the GL set-up fails.
std::unique_ptr<Renderer> createGlRenderer(RenderSurface& surface,
                                           const std::filesystem::path& assetRoot, Log& log,
                                           RendererOptions options = {});
// Headless: no pixels, but the names and sizes of `sprites` as a window would have them.
std::unique_ptr<Renderer> createNullRenderer(Log& log, SpriteCatalogue sprites = {});

}  // namespace engine
