// What the garage says about the truck on show, so browsing reads at a glance: IN USE (the truck
// a level is driven with), OWNED, or LOCKED with its price, the price red while the coins fall
// short. A purchase shows itself: the till's chime, a BOUGHT! badge, and the truck hopping on its
// turntable as it becomes the player's.
#pragma once

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

class GarageDisplay : public engine::Behaviour {
  ENGINE_COMPONENT(GarageDisplay)
  ENGINE_REFS(statusPlate, statusText, priceText, boughtBadge, chime)
 public:
  static constexpr float kBadgeSeconds = 1.6f;

  engine::Ref<engine::Image> statusPlate;
  engine::Ref<engine::Text> statusText;
  engine::Ref<engine::Text> priceText;  // the buy button's price
  engine::Ref<engine::GameObject> boughtBadge;
  engine::Ref<engine::AudioSource> chime;  // the till's sound

  // Reads the garage's truck on show and the progress store.
  void Refresh();
  void Purchased();

 protected:
  void update() override;

 private:
  float badgeLeft_ = 0;
};
