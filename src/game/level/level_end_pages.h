// What the level-complete and level-fail pages share: the coin balance shown when they open, the
// level-end interstitial, and the two ways out.
#pragma once

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace level_end {

// A page button acts this long after its press.
inline constexpr float kButtonDelay = 0.35f;

// Shows the balance in `text` and activates the text's parent (the coin panel).
void showCoinBalance(const engine::Ref<engine::Text>& text);
// The ad-loading page and the interstitial, when the network is up and the configuration asks
// for level-end ads.
void offerInterstitial();
// Retry through the loading screen, which opens the driving scene again.
void loadLevelAgain(engine::Engine& engine);
void loadMenu(engine::Engine& engine);

}  // namespace level_end
