#include "game/progress/total_coins.h"

#include <string>

#include "game/progress/static_variables.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

void TotalCoins::update() {
  // Read every frame: other pages change the balance directly in the store.
  if (auto* text = getComponent<engine::Text>())
    text->text = std::to_string(StaticVariables::TotalCoins());
}
