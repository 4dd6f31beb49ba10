// A held button that shows its press plainly: while it is held its face takes `heldColor` and
// shrinks a little, as a key pushed in. For keys whose face is too dark for the button's own
// pressed tint to show (the horn).
#pragma once

#include "game/ui/palette.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

class HeldLook : public engine::Behaviour {
  ENGINE_COMPONENT(HeldLook)
 public:
  engine::Color heldColor = palette::kOrange;
  float heldScale = 0.9f;

  bool showsHeld() const { return shown_; }

 protected:
  void update() override;
  void onDisabled() override;

 private:
  void show(bool held);

  engine::Color restColor_;
  bool shown_ = false;
};
