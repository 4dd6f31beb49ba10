// The app's persistent storage folder (preferences, cached downloads).
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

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

// The bundled sample of the remote configuration (documents and pictures): "content" beside the
// assets folder, or $CARGOHAUL_CONTENT when that is a folder.
std::filesystem::path contentDir();

// Replaces `file` with `text` as a whole: written to "<file>.part", flushed, renamed over it and
// the folder flushed, so a crash leaves the old file or the new one, never half of one. False
// with `why` set when it cannot; the old file then stays as it was.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text,
                         std::string& why);
// The same, with `why` as a "storage: " error line.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view text, Log& log);

// Moves `file` and its companions ("" is the file itself, "-wal" names "<file>-wal") to
// "<file>.corrupt-<stamp>[-n]<companion>", picking a name none of them has yet. Returns the new
// name of `file`, or empty with `why` set.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string_view stamp,
                                std::span<const char* const> companions, std::string& why);

}  // namespace engine
