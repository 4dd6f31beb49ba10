// The desktop's share: the system clipboard, through SDL.
#include <SDL.h>

#include "platform/share/share_sheet.h"

namespace engine {

// Only the text is copied; the subject is left out.
ShareSheet::Outcome ClipboardShareSheet::share(std::string_view subject, std::string_view text,
                                               Log& log) {
  // SDL needs a terminated string, which a view does not promise; a zero byte inside the text
  // would end it early.
  const std::string copy(text);
  if (SDL_SetClipboardText(copy.c_str()) != 0) {
    log.error({"share::the clipboard refused the text: ", SDL_GetError()});
    return Outcome::Unavailable;
  }
  log.info("share::copied to the clipboard");
  return Outcome::CopiedToClipboard;
}

}  // namespace engine
