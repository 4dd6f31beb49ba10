#include "game/remote_ads/remote_pictures.h"

#include "platform/core/engine.h"
#include "platform/core/sprite_sink.h"

namespace pictures {

engine::Routine downloadInto(engine::Engine& engine, engine::Ref<engine::Image> image,
                             std::string url) {
  web::Download d = web::WebClient::fetch(engine, std::move(url), web::DownloadKind::Picture);
  co_await d;
  // Pictures that arrive together are shown in turns, one a frame, so their uploads do not
  // pile into one frame.
  if (engine::SpriteSink* sink = engine::spriteSinkOf(engine)) {
    co_await engine::until(
        [&engine, sink] { return sink->lastPictureFrame < engine.time().frameCount(); });
    sink->lastPictureFrame = engine.time().frameCount();
  }
  show(engine, image.get(), d);
}

void show(engine::Engine& engine, engine::Image* image, const web::Download& download) {
  if (!image) return;
  // One sprite per address: a picture fetched again in a later scene replaces its own copy.
  const std::string name = "web:" + download.url();
  engine::SpriteSink* sink = engine::spriteSinkOf(engine);
  if (download.succeeded() && sink && sink->addSprite(name, download.picture())) {
    image->sprite = name;
    image->color = engine::Color::white();
    return;
  }
  image->sprite.clear();
  engine.log().error({"picture::", download.url(), ": ",
                      download.succeeded() ? "cannot be drawn" : download.error()});
}

}  // namespace pictures
