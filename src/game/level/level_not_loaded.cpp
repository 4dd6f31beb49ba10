/*
 * Answers the home button by scheduling the shared menu load; other names are ignored.
 */
#include "game/level/level_not_loaded.h"

#include "game/level/level_end_pages.h"

void LevelNotLoaded::OnButtonClick(std::string btnName) {
  if (btnName == "HomeBtn") invoke(&LevelNotLoaded::LoadMenuWithDelay, level_end::kButtonDelay);
}

void LevelNotLoaded::LoadMenuWithDelay() {
  level_end::loadMenu(engine());
}
