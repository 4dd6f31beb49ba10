/*
 * Hooks the button's click at start and plays each press through a newly created object.
 */
#include "game/menu/button_sound.h"

#include "game/ui/small_behaviours.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

void ButtonSound::start() {
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &ButtonSound::ButtonClicked);
}

void ButtonSound::ButtonClicked() {
  engine::GameObject& o = engine().createObject("ButtonSound");
  auto& source = o.addComponent<engine::AudioSource>();
  // Removes the sound object later; without it each press would leave one behind.
  o.addComponent<DestroyObj>();
  source.clip = buttonSound;
  source.play();
}
