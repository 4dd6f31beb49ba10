/*
 * Fills the level-fail page, writing the reason at every enable but the balance and interstitial
 * once at start, and sends its buttons to the shared exits after a short delay.
 */
#include "game/level/level_fail.h"

#include "game/level/ingame_ui_handler.h"
#include "game/level/level_end_pages.h"

void LevelFail::onEnabled() {
  const IngameUIHandler* hud = IngameUIHandler::instance.get();
  // Without a HUD the text is emptied, so no earlier reason stays visible.
  if (engine::Text* text = reasonText.get()) text->text = hud ? hud->failReason : std::string();
}

void LevelFail::start() {
  level_end::showCoinBalance(totalCoinsText);
  level_end::offerInterstitial();
}

void LevelFail::OnButtonClick(std::string btnName) {
  if (btnName == "RetryBtn")
    invoke(&LevelFail::LoadIngameWithDelay, level_end::kButtonDelay);
  else if (btnName == "HomeBtn")
    invoke(&LevelFail::LoadMenuWithDelay, level_end::kButtonDelay);
}

void LevelFail::LoadIngameWithDelay() {
  level_end::loadLevelAgain(engine());
}

void LevelFail::LoadMenuWithDelay() {
  level_end::loadMenu(engine());
}
