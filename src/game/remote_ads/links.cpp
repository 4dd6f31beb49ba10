#include "game/remote_ads/links.h"

#include "platform/core/engine.h"
#include "platform/web/download.h"

namespace links {

bool isOpenable(std::string_view url) {
  const std::string scheme = web::schemeOf(url);
  return (scheme == "https" || scheme == "http") && url.size() > scheme.size() + 3;
}

bool openDocumentLink(engine::Engine& engine, std::string_view url) {
  if (!isOpenable(url)) {
    engine.log().error({"link refused (only http and https open)::", url});
    return false;
  }
  // The URL opener seam takes this over once it exists; until then QA sees the request here.
  engine.log().info({"open url::", url});
  return true;
}

}  // namespace links
