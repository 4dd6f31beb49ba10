// How popups appear (the rate and share prompts, the menu ad, the welcome bonus): scaled in from
// zero width and height back to their own scale over 0.35 s with the spring ease.
#pragma once

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace ui {

inline void popupEntrance(engine::GameObject& panel) {
  tween::scaleFrom(panel, {{"x", 0}, {"y", 0}, {"time", 0.35f}, {"easetype", tween::Ease::spring}});
}

}  // namespace ui
