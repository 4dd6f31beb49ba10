/*
 * Pulses buttons with scale tweens launched by a delayed call after each enabling, so the swing
 * starts from the scale the button has by then.
 */
#include "game/ui/attention_animations.h"

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

void PingPongAnim::onEnabled() {
  invoke(&PingPongAnim::TweenButton, delay);
}

void PingPongAnim::TweenButton() {
  tween::scaleTo(
      gameObject(),
      {{"x", ScaleVal}, {"y", ScaleVal}, {"looptype", "pingpong"}, {"speed", AnimSpeed}});
}

void PingPongRandomBtns::onEnabled() {
  invoke(&PingPongRandomBtns::AnimateRandBtns, 2.0f);
}

void PingPongRandomBtns::AnimateRandBtns() {
  // An empty set has no valid index, so nothing is tweened and randNum keeps its value.
  if (randBtns.empty()) return;
  int r = engine().random().range(0, static_cast<int>(randBtns.size()));
  randNum = r;
  if (engine::GameObject* btn = randBtns[static_cast<std::size_t>(r)].get())
    tween::scaleTo(*btn, {{"x", 1.05f}, {"y", 1.05f}, {"time", 0.35f}, {"looptype", "pingpong"}});
}
