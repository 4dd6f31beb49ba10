/*
 * Compares the button's state with the shown look every frame and repaints only on a change.
 */
#include "game/ui/held_look.h"

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

void HeldLook::update() {
  const auto* button = getComponent<engine::Button>();
  show(button && button->pressed && button->interactable);
}

void HeldLook::onDisabled() {
  show(false);
}

void HeldLook::show(bool held) {
  // Without this return, the second held frame would store heldColor as restColor_.
  if (held == shown_) return;
  shown_ = held;
  if (auto* image = getComponent<engine::Image>()) {
    if (held) restColor_ = image->color;
    image->color = held ? heldColor : restColor_;
  }
  const float s = held ? heldScale : 1.0f;
  transform().setLocalScale({s, s, 1});
}
