// Sharing from a browser tab: the device's share sheet (navigator.share) where the browser has
// one, as phones do; else the clipboard, and the game tells the player it copied the text.
#include <emscripten.h>

#include "platform/share/share_sheet.h"

namespace engine {

namespace {

// 2: a share sheet took it, 1: the clipboard is writing it, 0: neither is there. The answers
// arrive later; a refusal (the player closed the sheet, the clipboard was denied) only shows on
// the page's console.
EM_JS(int, chShare, (const char* subject, const char* text), {
  const data = {title : UTF8ToString(subject), text : UTF8ToString(text)};
  if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
    navigator.share(data).catch(function(e) { console.warn("share: " + e); });
    return 2;
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(data.text).catch(
        function(e) { console.warn("share: clipboard: " + e); });
    return 1;
  }
  return 0;
});

}  // namespace

ShareSheet::Outcome ClipboardShareSheet::share(std::string_view subject, std::string_view text,
                                               Log& log) {
  switch (chShare(std::string(subject).c_str(), std::string(text).c_str())) {
    case 2:
      log.info("share::the share sheet took it");
      return Outcome::SheetOpened;
    case 1:
      log.info("share::copied to the clipboard");
      return Outcome::CopiedToClipboard;
    default:
      log.error("share::this browser has neither a share sheet nor a clipboard");
      return Outcome::Unavailable;
  }
}

}  // namespace engine
