/*
 * Sets up a web client with tight limits and waits for its transfers in real time. Both waits poll
 * a condition against a steady-clock deadline; only pumpUntil also runs engine frames between
 * polls.
 */
#include "support/web_rig.h"

#include <thread>

#include "app/standard_systems.h"
#include "platform/core/engine.h"
#include "platform/core/sprite_sink.h"
#include "platform/render/picture_codec.h"

namespace test {

web::WebOptions testWebOptions() {
  web::WebOptions o;
  o.decodePicture = app::pictureDecoder();
  o.workerExit = engine::releaseBitmapThreadState;
  o.limits.connectTimeout = std::chrono::milliseconds(500);
  o.limits.totalTimeout = std::chrono::milliseconds(500);
  o.limits.maxDocumentBytes = 64 * 1024;
  o.limits.maxPictureBytes = 1024 * 1024;
  return o;
}

web::WebClient& addWebClient(engine::Engine& engine, web::WebOptions options) {
  engine.addSystem<engine::SpriteSizes>();
  return engine.addSystem<web::WebClient>(std::move(options));
}

bool pumpUntil(engine::Engine& engine, const std::function<bool()>& done,
               std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  // The condition is tested before the deadline, so one that already holds returns true without a
  // frame, even with a bound of zero.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    engine.runFrame(1.0f / 60.0f);
    // The pause gives the transfer wall time; game time moves 1/60 s per turn regardless of it.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

bool waitFor(const web::Download& d, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!d.isDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test
