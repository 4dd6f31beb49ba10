// The entrance every popup shares: its panel grows from nothing on both axes over 0.35 s with
// the spring ease.
#pragma once

#include "platform/core/game_object.h"
#include "platform/tween/tween.h"

namespace ui {

inline constexpr float kPopupEntranceSeconds = 0.35f;

inline void popupEntrance(engine::GameObject& panel) {
  tween::scaleFrom(
      panel,
      {{"x", 0}, {"y", 0}, {"time", kPopupEntranceSeconds}, {"easetype", tween::Ease::spring}});
}

}  // namespace ui
