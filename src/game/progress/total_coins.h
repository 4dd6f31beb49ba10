// The coin counter: shows the balance on its object's text, refreshed every frame.
#pragma once

#include "platform/core/component.h"

class TotalCoins : public engine::Behaviour {
  ENGINE_COMPONENT(TotalCoins)
 protected:
  void update() override;
};
