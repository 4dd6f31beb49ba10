// The system's share mechanism: hands a subject and a text to whatever the platform offers for
// sharing. On Android that is the share intent (ACTION_SEND, type text/plain, the subject and
// text as EXTRA_SUBJECT and EXTRA_TEXT, started on the current activity without a chooser); a
// desktop has no share sheet, so the text goes to the clipboard and the player is told so.
//
// An engine system: behaviours reach it through their engine; the app picks the backend.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/engine.h"

namespace engine {

class ShareSheet : public EngineSystem {
 public:
  enum class Outcome {
    SheetOpened,        // the system's share sheet took it
    CopiedToClipboard,  // the text is on the clipboard, for the player to paste
    Unavailable,        // nothing could take it
  };
  virtual Outcome share(std::string_view subject, std::string_view text, Log& log) = 0;
};

// The desktop: the text goes to the system clipboard (SDL). In a browser tab: the device's share
// sheet (navigator.share) where there is one, else the clipboard.
class ClipboardShareSheet : public ShareSheet {
 public:
  Outcome share(std::string_view subject, std::string_view text, Log& log) override;
};

// Headless runs and tests: a clipboard of its own that keeps the last text.
class MemoryShareSheet : public ShareSheet {
 public:
  Outcome share(std::string_view subject, std::string_view text, Log& log) override;
  std::string subject, clipboard;
  int shares = 0;
};

}  // namespace engine
