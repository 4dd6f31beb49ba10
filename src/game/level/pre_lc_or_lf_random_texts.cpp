/*
 * Chooses the text of an end-of-attempt caption. onEnabled() writes the HUD's fail reason, and
 * start() falls back to a random caption only if no reason was written.
 */
#include "game/level/pre_lc_or_lf_random_texts.h"

#include "game/level/fail_reason.h"
#include "game/level/ingame_ui_handler.h"
#include "platform/core/engine.h"

void PreLCorLFRandomTexts::onEnabled() {
  engine::Text* text = txt.get();
  const IngameUIHandler* hud = IngameUIHandler::instance.get();
  if (isPreLc || !text || !hud) return;
  // A time-up that also carries a different reason falls through to the next branch, which shows
  // that reason.
  if (hud->isTimeUp && (hud->failReason.empty() || hud->failReason == fail_reason::kTimeUp)) {
    text->text = "Time Up...";
    named_ = true;
  } else if (!hud->failReason.empty()) {
    text->text = hud->failReason;
    named_ = true;
  }
}

void PreLCorLFRandomTexts::start() {
  engine::Text* text = txt.get();
  // Without the `named_` check the random pick would overwrite the reason.
  if (!text || named_) return;
  if (RandStr.empty()) {
    engine().log().error("PreLCorLFRandomTexts: no captions to choose from on '" +
                         gameObject().name() + "'");
    return;
  }
  const int pick = engine().random().range(0, static_cast<int>(RandStr.size()));
  text->text = RandStr[static_cast<std::size_t>(pick)];
}
