/*
 * Lets only http and https addresses with a host out of the program. openUrl finds the engine's
 * UrlOpener system, open() tests the address with isWebUrl, and openChecked, supplied by the kind
 * of opener installed, receives what passed; its answer travels back to the caller.
 */
#include "platform/url/url_opener.h"

#include <cctype>

namespace engine {

namespace {

bool hasSchemeAndHost(std::string_view url, std::string_view scheme) {
  // At least one character must follow "://"; this also keeps url[i] below within range.
  if (url.size() <= scheme.size() + 3) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  if (url.substr(scheme.size(), 3) != "://") return false;
  const std::string_view rest = url.substr(scheme.size() + 3);
  const std::size_t hostEnd = rest.find_first_of("/?#");
  const std::string_view host = rest.substr(0, hostEnd);
  if (host.empty()) return false;
  // No spaces or control characters anywhere: such a text is not one address.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

bool isWebUrl(std::string_view url) {
  return hasSchemeAndHost(url, "https") || hasSchemeAndHost(url, "http");
}

bool isHttpsUrl(std::string_view url) {
  return hasSchemeAndHost(url, "https");
}

bool UrlOpener::open(std::string_view url, Log& log) {
  if (!isWebUrl(url)) {
    log.error({"open url::refused (not an http or https address): ", url});
    return false;
  }
  return openChecked(std::string(url), log);
}

bool openUrl(Engine& engine, std::string_view url) {
  if (url.empty()) return false;
  if (auto* opener = engine.system<UrlOpener>()) return opener->open(url, engine.log());
  engine.log().error({"open url::no URL opener; not opened: ", url});
  return false;
}

bool RecordingUrlOpener::openChecked(const std::string& url, Log& log) {
  log.info({"open url::", url});
  opened.push_back(url);
  return true;
}

}  // namespace engine
