// Web links in a browser tab: a new tab through window.open, cut off from this page (no opener).
// UrlOpener::open has let only http and https addresses through.
#include <emscripten.h>

#include "platform/url/url_opener.h"

namespace engine {

namespace {

EM_JS(int, chOpenInNewTab, (const char* url), {
  const w = window.open(UTF8ToString(url), "_blank");
  if (!w) return 0;
  w.opener = null;
  return 1;
});

}  // namespace

bool SystemUrlOpener::openChecked(const std::string& url, Log& log) {
  log.info({"open url::", url});
  if (!chOpenInNewTab(url.c_str())) {
    log.error("open url::the browser did not open a tab (a pop-up blocker?)");
    return false;
  }
  return true;
}

}  // namespace engine
