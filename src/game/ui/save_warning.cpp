#include "game/ui/save_warning.h"

#include "game/ui/toast_message.h"
#include "platform/core/engine.h"

void SaveWarning::update() {
  // The toast box of the scene that is up; a scene without one (the splash) waits for the next.
  engine::GameObject* box = ToastMessage::toastBox.get();
  if (!box || !box->activeInHierarchy()) return;
  ToastMessage::ShowToast(message);
  engine().destroy(gameObject());
}
