// Links named in the downloaded documents (ads, more-games icons, the exit page's games) and the
// store's developer page go to the system's URL opener, which hands on only web addresses (https,
// http); a document's file:, javascript: or custom-scheme link is refused with a log line.
#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace links {

// False (logged) when nothing opened: an empty, refused or unopenable address, or no opener.
bool open(engine::Engine& engine, std::string_view url);

}  // namespace links
