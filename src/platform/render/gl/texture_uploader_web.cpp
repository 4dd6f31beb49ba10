// A browser tab has one GL context and no threads to give a second one: pictures upload in the
// frames (the renderer's own path when there is no uploader).
#include "gl/texture_uploader.h"

#include "platform/core/log.h"
#include "platform/render/renderer.h"

namespace engine::gl {

std::unique_ptr<TextureUploader> TextureUploader::start(RenderSurface&, Log& log) {
  log.info("renderer: one GL context in a tab; pictures upload in frames");
  return nullptr;
}

TextureUploader::TextureUploader(std::unique_ptr<SharedGlContext> context)
    : context_(std::move(context)) {}
TextureUploader::~TextureUploader() = default;
uint64_t TextureUploader::submit(std::shared_ptr<const MipChain>) {
  return 0;
}
void TextureUploader::takeMade(std::vector<Made>&) {}
void TextureUploader::run(std::promise<bool>&) {}

}  // namespace engine::gl
