// The desktop's handler for web links, through SDL.
#include <SDL.h>

#include "platform/url/url_opener.h"

namespace engine {

bool SystemUrlOpener::openChecked(const std::string& url, Log& log) {
  log.info({"open url::", url});
  if (SDL_OpenURL(url.c_str()) != 0) {
    log.error({"open url::the system could not open it: ", SDL_GetError()});
    return false;
  }
  return true;
}

}  // namespace engine
