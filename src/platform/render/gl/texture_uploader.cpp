/*
 * Runs a worker thread that turns queued mip chains into textures in its own GL context. submit
 * adds a job and wakes the thread, run makes the texture outside the lock, and takeMade hands the
 * results to the renderer's side. One mutex guards both queues, the job counter and the stop flag.
 */
#include "gl/texture_uploader.h"

#include "platform/core/log.h"
#include "platform/render/renderer.h"

namespace engine::gl {

std::unique_ptr<TextureUploader> TextureUploader::start(RenderSurface& surface, Log& log) {
  std::unique_ptr<SharedGlContext> context = surface.createSharedContext();
  if (!context) return nullptr;
  std::unique_ptr<TextureUploader> uploader(new TextureUploader(std::move(context)));
  std::promise<bool> ready;
  std::future<bool> started = ready.get_future();
  uploader->thread_ = std::thread([u = uploader.get(), &ready] { u->run(ready); });
  // Waits until the thread has tried its context, so the caller gets an uploader only if that
  // worked.
  if (!started.get()) {
    log.info("renderer: the texture thread has no GL context; pictures upload in frames");
    return nullptr;  // the thread has ended; the destructor joins it
  }
  return uploader;
}

TextureUploader::TextureUploader(std::unique_ptr<SharedGlContext> context)
    : context_(std::move(context)) {}

TextureUploader::~TextureUploader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, or the thread could test the condition just before, miss the notify and
    // sleep on while join waits for it.
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // After the join nothing else touches made_, so no lock is needed.
  for (const Made& m : made_)
    if (m.texture) glDeleteTextures(1, &m.texture);
}

uint64_t TextureUploader::submit(std::shared_ptr<const MipChain> picture) {
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    id = nextJob_++;
    jobs_.push_back({id, std::move(picture)});
  }
  wake_.notify_one();
  return id;
}

void TextureUploader::takeMade(std::vector<Made>& out) {
  std::lock_guard lock(mutex_);
  out.insert(out.end(), made_.begin(), made_.end());
  made_.clear();
}

namespace {

GLuint makeTexture(const MipChain& picture) {
  const std::vector<Bitmap>& levels = picture.levels;
  GLuint texture = createEmptyTexture(levels[0].width, levels[0].height,
                                      static_cast<int>(levels.size()), TextureWrap::Repeat);
  for (size_t l = 0; l < levels.size(); ++l)
    copyRows(levels[l], static_cast<int>(l), 0, levels[l].height);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Whole before the renderer's context first binds it.
  glFinish();
  // A refused allocation shows only as a GL error. It becomes 0 here, so the job still gets an
  // answer.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    return 0;
  }
  return texture;
}

}  // namespace

void TextureUploader::run(std::promise<bool>& ready) {
  const bool current = context_->makeCurrent();
  // Set on failure as well, because start is blocked on it.
  ready.set_value(current);  // `ready` is gone after this
  if (!current) return;
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Stopping wins over waiting jobs, so the destructor waits for at most the picture in work.
      if (stopping_) break;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const GLuint texture = makeTexture(*job.picture);
    job.picture.reset();
    std::lock_guard lock(mutex_);
    made_.push_back({job.id, texture});
  }
  context_->release();
}

}  // namespace engine::gl
