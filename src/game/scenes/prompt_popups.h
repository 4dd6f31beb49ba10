// The rate and share prompts as scene objects, for any scene whose pages may open them.
#pragma once

#include "platform/core/engine.h"

namespace scenes {

// Builds "RatePopup" and "SharePopup" (each with a dimming "Bg" and its "Popup", both hidden)
// under `canvas`.
void buildPromptPopups(engine::Engine& e, engine::GameObject& canvas);

}  // namespace scenes
