#include "game/menu/button_sound.h"

#include "game/ui/small_behaviours.h"
#include "platform/engine/audio_source.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

void ButtonSound::start() {
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &ButtonSound::ButtonClicked);
}

void ButtonSound::ButtonClicked() {
  engine::GameObject& o = engine().createObject("ButtonSound");
  auto& source = o.addComponent<engine::AudioSource>();
  o.addComponent<DestroyObj>();
  source.clip = buttonSound;
  source.play();
}
