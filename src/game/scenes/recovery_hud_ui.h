// The recovery block of the driving HUD: the RESET button ("ResetBtn", at least 64 px, shown only
// while a reset is available) and the play area's warning ("OutOfBoundsWarning"), both under one
// holder "RecoveryHud" that `parent` (the play area) carries. Built as one piece so the HUD's
// layout can place it as a whole or move its two parts.
#pragma once

#include "platform/core/engine.h"

namespace scenes {

engine::GameObject& buildRecoveryHud(engine::Engine& e, engine::GameObject& parent);

}  // namespace scenes
