/*
 * Shows the share prompt while the stored count is zero and passes the tap on to the scene's
 * ShareApp. The popup closes itself a second after the tap.
 */
#include "game/engagement/share_popup.h"

#include "game/engagement/share_app.h"
#include "game/progress/static_variables.h"
#include "game/ui/popup_entrance.h"
#include "platform/core/engine.h"
#include "platform/core/scene_refs.h"

namespace {

constexpr const char* kKey = "share";
constexpr float kCloseDelay = 1.0f;

}  // namespace

int SharePopup::GameShared() {
  return StaticVariables::readInt(kKey);
}

void SharePopup::GameShared(int v) {
  StaticVariables::writeInt(kKey, v);
}

void SharePopup::onCreated() {
  instance = this;
}

void SharePopup::OpenShare() {
  if (GameShared() != 0) return;
  refs::setActive(bg, true);
  refs::setActive(popup, true);
  if (engine::GameObject* p = popup.get()) ui::popupEntrance(*p);
}

void SharePopup::ShareBtnClicked() {
  if (ShareApp* share = ShareApp::instance.get())
    share->ShareGame();
  else
    engine().log().error("SharePopup: no share action in the scene");
  // ShareGame returns no outcome, so the tap itself is counted, and any nonzero count keeps
  // OpenShare from showing the prompt again.
  GameShared(StaticVariables::addSaturated(GameShared(), 1));
  invoke(&SharePopup::CloseShare, kCloseDelay);
}

void SharePopup::CloseShare() {
  refs::setActive(popup, false);
  refs::setActive(bg, false);
}
