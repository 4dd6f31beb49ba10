/*
 * Builds the reset button and the out-of-bounds banner under one active holder, and hands both to
 * the RecoveryHud on it; the two parts start hidden while the holder and its behaviour stay
 * active.
 */
#include "game/scenes/recovery_hud_ui.h"

#include "game/level/recovery_hud.h"
#include "game/scenes/widgets.h"

namespace scenes {

using namespace widgets;

engine::GameObject& buildRecoveryHud(engine::Engine& e, engine::GameObject& parent) {
  engine::GameObject& holder = page(e, parent, "RecoveryHud", {0, 0, 0, 0}, true);
  auto& hud = holder.addComponent<RecoveryHud>();
  engine::Button& reset =
      button(e, holder, "ResetBtn", {kLeft, {95, 80}, {150, 90}}, "button", "RESET");
  reset.onClick.bind(hud, &RecoveryHud::ResetBtnClicked);
  reset.gameObject().setActive(false);
  hud.resetBtn = reset.gameObject();
  engine::GameObject& warning =
      image(e, holder, "OutOfBoundsWarning", {kTop, {0, -313}, {700, 56}}, "panel").gameObject();
  // Starts empty and sits under the banner, so hiding the banner hides the text too.
  hud.outOfBoundsText = label(e, warning, "Text", {kCenter, {0, 0}, {680, 56}}, "", 30, true);
  hud.outOfBoundsText->color = engine::Color::hex(0xff5a36);
  warning.setActive(false);
  hud.outOfBoundsWarning = warning;
  return holder;
}

}  // namespace scenes
