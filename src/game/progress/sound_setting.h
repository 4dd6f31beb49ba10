// The stored sound setting: "On" or "Off" under a key the sound toggle names (the game's is
// "sound"). A missing key or any value but "Off" means on.
#pragma once

#include <string_view>

inline constexpr std::string_view kSoundKey = "sound";

// The listener volume the stored setting calls for: 0 for "Off", else 1.
float storedSoundVolume(std::string_view key = kSoundKey);
