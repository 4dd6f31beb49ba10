// The app's persistent storage folder (preferences, cached downloads).
#pragma once

#include <filesystem>

#include "platform/core/log.h"

namespace engine {

// $XDG_DATA_HOME/cargohaul when that is an absolute path, else $HOME/.local/share/cargohaul, else
// "cargohaul" in the current folder.
std::filesystem::path defaultDataDir();

// Creates `dir` and its parents when missing. False (with an error line) when that fails or the
// path exists but is not a folder.
bool ensureDir(const std::filesystem::path& dir, Log& log);

// The game's data files (levels, trucks, font). The first that is a folder of: $CARGOHAUL_ASSETS;
// "assets" next to the executable; "../share/cargohaul/assets" from the executable's folder (an
// installed game); the source tree's "assets" (a build that was never installed).
std::filesystem::path assetsDir();

}  // namespace engine
