#include "game/level/level_details.h"

#include "platform/core/engine.h"

void LevelDetails::onCreated() {
  // One level object is active per attempt; a second live one would be a scene mistake.
  if (LevelDetails* live = instance.get(); live && live != this) {
    engine().destroy(gameObject());
    return;
  }
  instance = this;
}
