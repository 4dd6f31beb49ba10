/*
 * Turns the stored setting into a volume, giving 1 while no store is bound.
 */
#include "game/progress/sound_setting.h"

#include "game/progress/static_variables.h"
#include "platform/storage/prefs.h"

float storedSoundVolume(std::string_view key) {
  const auto* store = StaticVariables::store();
  return store && store->getString(key, "On") == "Off" ? 0.0f : 1.0f;
}
