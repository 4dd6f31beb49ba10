// Pictures made into textures on a thread of their own, in a GL context that shares textures
// with the renderer's: the texture's allocation (which a software rasterizer clears, a few
// milliseconds for a large picture) and the copy stay off the frame.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gl/gl_util.h"
#include "platform/core/bitmap.h"

namespace engine {
class Log;
class RenderSurface;
class SharedGlContext;
}  // namespace engine

namespace engine::gl {

class TextureUploader {
 public:
  // Null (with an info line) when the surface cannot give the thread a context.
  static std::unique_ptr<TextureUploader> start(RenderSurface& surface, Log& log);
  // Joins the thread; textures made and not taken are deleted (the renderer's context current).
  ~TextureUploader();
  TextureUploader(const TextureUploader&) = delete;
  TextureUploader& operator=(const TextureUploader&) = delete;

  // Queues a well-formed chain; returns the job's number (from 1).
  uint64_t submit(std::shared_ptr<const MipChain> picture);
  struct Made {
    uint64_t job;
    GLuint texture;  // 0 when GL refused it
  };
  // The jobs finished since the last call, in the order they were submitted.
  void takeMade(std::vector<Made>& out);

 private:
  struct Job {
    uint64_t id = 0;
    std::shared_ptr<const MipChain> picture;
  };
  explicit TextureUploader(std::unique_ptr<SharedGlContext> context);
  void run(std::promise<bool>& ready);
  std::unique_ptr<SharedGlContext> context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Made> made_;
  uint64_t nextJob_ = 1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace engine::gl
