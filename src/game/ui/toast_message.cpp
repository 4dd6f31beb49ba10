#include "game/ui/toast_message.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"

std::string ToastMessage::CoinsAdded(int coins) {
  return std::to_string(coins) + " Coins Added Successfully";
}

void ToastMessage::onCreated() {
  // Its own canvas's box first: a page built over another canvas (the first-launch popups over
  // the menu) shows its toasts on its own layer, in front of it, not on the one underneath.
  toastBox = gameObject().findChild("ToastBox");
  if (!toastBox) toastBox = engine().find("ToastBox");
  if (!toastBox) engine().log().error("ToastMessage::no ToastBox in the scene");
}

void ToastMessage::ShowToast(std::string_view toastMsg) {
  engine::GameObject* box = toastBox.get();
  if (!box) return;
  if (auto* text = box->getComponentInChildren<engine::Text>(true))
    text->text = std::string(toastMsg);
  tween::moveTo(*box, {{"x", 0}, {"time", 0.35f}, {"easetype", "spring"}, {"islocal", true}});
  // The delay counts from this call, not from the end of the slide in, so 2 - 0.35 leaves 1.65 s
  // at rest.
  tween::moveTo(
      *box,
      {{"x", -2500}, {"time", 0.35f}, {"delay", 2}, {"easetype", "spring"}, {"islocal", true}});
}
