/*
 * Polls the truck's TruckRecovery each frame and mirrors its state in the reset button and the
 * out-of-bounds warning. The component is looked up afresh each time, so a truck that is absent
 * simply hides both.
 */
#include "game/level/recovery_hud.h"

#include <cmath>
#include <string>

#include "game/level/game_controller.h"
#include "game/level/truck_recovery.h"
#include "platform/core/scene_refs.h"

TruckRecovery* RecoveryHud::recovery() const {
  GameController* game = GameController::instance.get();
  engine::GameObject* truck = game ? game->playerVehicle.get() : nullptr;
  return truck ? truck->getComponent<TruckRecovery>() : nullptr;
}

void RecoveryHud::ResetBtnClicked() {
  if (TruckRecovery* r = recovery()) r->ResetBtnClicked();
}

void RecoveryHud::update() {
  TruckRecovery* r = recovery();
  const bool available = r && r->resetAvailable();
  if (engine::GameObject* btn = resetBtn.get(); btn && btn->activeSelf() != available)
    btn->setActive(available);
  const float left = r ? r->outOfBoundsLeft() : -1;
  const bool warn = left >= 0;
  if (engine::GameObject* w = outOfBoundsWarning.get(); w && w->activeSelf() != warn)
    w->setActive(warn);
  // A new text only when the shown second changes: the frame builds no string otherwise.
  const int seconds = warn ? static_cast<int>(std::ceil(left)) : -1;
  // Seconds are rounded up, so 4.2 s left reads 5 and 0.3 s reads 1. Without a warning the value
  // is -1, which makes the next warning write its text even if it starts at the same second.
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    if (engine::Text* t = outOfBoundsText.get(); t && warn)
      t->text = "OUT OF BOUNDS - BACK TO THE ROAD " + std::to_string(seconds);
  }
}
