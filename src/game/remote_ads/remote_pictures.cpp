#include "game/remote_ads/remote_pictures.h"

#include <filesystem>
#include <vector>

#include "game/remote_ads/game_configs.h"
#include "platform/core/engine.h"
#include "platform/core/sprite_sink.h"

namespace pictures {

engine::Routine downloadInto(engine::Engine& engine, engine::Ref<engine::Image> image,
                             std::string url, std::string documentUrl) {
  std::vector<std::filesystem::path> bundled;
  if (const GameConfigs* configs = GameConfigs::instance.get()) {
    url = configs->ContentUrl(url);
    for (const std::string& host : configs->contentHosts)
      if (auto folder = web::filePathOf(host)) bundled.push_back(*folder);
  }
  if (std::string why; !web::pictureAddressAllowed(url, documentUrl, bundled, why)) {
    if (engine::Image* i = image.get()) i->sprite.clear();
    engine.log().error({"picture::", url, ": refused (", why, ")"});
    co_return;
  }
  web::Download d = web::WebClient::fetch(engine, std::move(url), web::DownloadKind::Picture);
  co_await d;
  // One sprite per address: a picture fetched again in a later scene replaces its own copy.
  const std::string name = "web:" + d.url();
  engine::SpriteSink* sink = engine::spriteSinkOf(engine);
  engine::SpriteUpload upload = engine::SpriteUpload::finished(false);
  // The sink spreads the copy to the GPU over frames; the widget shows the picture once it is
  // whole.
  if (d.succeeded() && sink) upload = sink->uploadSprite(name, d.pictureLevels());
  co_await upload;
  if (upload.succeeded()) {
    if (engine::Image* i = image.get()) {
      i->sprite = name;
      i->color = engine::Color::white();
    }
    co_return;
  }
  if (engine::Image* i = image.get()) i->sprite.clear();
  engine.log().error({"picture::", d.url(), ": ", d.succeeded() ? "cannot be drawn" : d.error()});
}

}  // namespace pictures
