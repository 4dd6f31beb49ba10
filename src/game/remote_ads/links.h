// Links named in the downloaded documents (ads, more-games icons, the exit page's games) and the
// store's developer page. Only web addresses (https, http) reach the URL opener; anything else a
// document might carry (file:, javascript:, an app's own scheme) is refused with a log line.
#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace links {

bool isOpenable(std::string_view url);
// Opens `url` with the system's URL opener when it is openable; false (logged) when refused.
bool openDocumentLink(engine::Engine& engine, std::string_view url);

}  // namespace links
