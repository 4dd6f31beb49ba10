/*
 * Clicks the object's button at most once per frame, even when several of its keys go down
 * together.
 */
#include "platform/ui/button_key.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

namespace engine {

void ButtonKey::update() {
  const Input& in = engine().input();
  for (const std::string& key : keys) {
    if (!in.getKeyDown(key)) continue;
    if (Button* button = getComponent<Button>()) button->click();
    return;
  }
}

}  // namespace engine
