// The system's URL opener (the browser on a desktop, the intent on a phone). An engine system:
// behaviours reach it through their engine; headless runs and tests put a recording one in its
// place, which never starts a browser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

// True for an absolute http or https address with a host. Nothing else is handed to the system:
// a file:, javascript: or custom-scheme link from a document must not reach a program.
bool isWebUrl(std::string_view url);
// The same, https only.
bool isHttpsUrl(std::string_view url);

class UrlOpener : public EngineSystem {
 public:
  // Opens `url` when it is a web address and says whether it was handed on; anything else is an
  // error line ("open url::refused ...") and nothing opens.
  bool open(std::string_view url, Log& log);

 protected:
  // Hands a checked address to the system.
  virtual bool openChecked(const std::string& url, Log& log) = 0;
};

// The desktop's opener (SDL, which runs the desktop's handler for web links); in a browser tab,
// a new tab (window.open).
class SystemUrlOpener : public UrlOpener {
 protected:
  bool openChecked(const std::string& url, Log& log) override;
};

// Opens nothing; keeps what it was asked to open and writes "open url::ADDRESS" to the log.
class RecordingUrlOpener : public UrlOpener {
 public:
  std::vector<std::string> opened;

 protected:
  bool openChecked(const std::string& url, Log& log) override;
};

// Opens `url` with the engine's opener: the links of the configuration documents (ads, the
// more-games icons, the exit page's games), the store pages and the legal documents all go this
// way. False (logged) when nothing opened: an empty, refused or unopenable address, or an engine
// without an opener.
bool openUrl(Engine& engine, std::string_view url);

}  // namespace engine
