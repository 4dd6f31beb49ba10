// The HUD's side of the truck's safety net: the RESET button, shown only while a reset is
// available, and the play area's warning with its countdown. It finds the truck's
// TruckRecovery through the running level, so the HUD can be built before the truck exists.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

class TruckRecovery;

class RecoveryHud : public engine::Behaviour {
  ENGINE_COMPONENT(RecoveryHud)
 public:
  engine::Ref<engine::GameObject> resetBtn;
  engine::Ref<engine::GameObject> outOfBoundsWarning;
  engine::Ref<engine::Text> outOfBoundsText;
  ENGINE_REFS(resetBtn, outOfBoundsWarning, outOfBoundsText)

  void ResetBtnClicked();

 protected:
  void update() override;

 private:
  TruckRecovery* recovery() const;
  int shownSeconds_ = -1;
};
