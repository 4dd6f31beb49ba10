/*
 * Hands an address to the engine's URL opener and passes on its result; an empty address returns
 * false before the opener is looked up.
 */
#include "game/remote_ads/links.h"

#include "platform/core/engine.h"
#include "platform/url/url_opener.h"

namespace links {

bool open(engine::Engine& engine, std::string_view url) {
  if (url.empty()) return false;
  if (auto* opener = engine.system<engine::UrlOpener>()) return opener->open(url, engine.log());
  engine.log().error({"open url::no URL opener; not opened: ", url});
  return false;
}

}  // namespace links
