/*
 * Picks the caption once, in start: a fail caused by the clock gets a fixed text, other cases a
 * random entry of RandStr.
 */
#include "game/level/pre_lc_or_lf_random_texts.h"

#include "game/level/ingame_ui_handler.h"
#include "platform/core/engine.h"

void PreLCorLFRandomTexts::start() {
  engine::Text* text = txt.get();
  if (!text) return;
  if (!isPreLc) {
    const IngameUIHandler* hud = IngameUIHandler::instance.get();
    if (hud && hud->isTimeUp) {
      text->text = "Time Up...";
      return;
    }
  }
  if (RandStr.empty()) {
    engine().log().error("PreLCorLFRandomTexts: no captions to choose from on '" +
                         gameObject().name() + "'");
    return;
  }
  // The pick is used directly as an index, which relies on range leaving out its upper bound.
  const int pick = engine().random().range(0, static_cast<int>(RandStr.size()));
  text->text = RandStr[static_cast<std::size_t>(pick)];
}
