/*
 * Keeps the setting as the text "On" or "Off": read from the store at creation, flipped by the
 * button, and applied by CheckSound to the visuals and the volume. Without a store the toggle
 * still works but is not remembered.
 */
#include "game/menu/sound_btn.h"

#include "game/progress/static_variables.h"
#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

namespace {
constexpr float kOffAlpha = 0.7f;
}

void SoundBtn::onCreated() {
  myScript = this;
  auto* store = StaticVariables::store();
  // Writes the default only when the key is absent, so an earlier choice is kept.
  if (store && !store->hasKey(SoundString)) store->setString(SoundString, "On");
  Is_Sound = store ? store->getString(SoundString, "On") : "On";
  CheckSound();
}

void SoundBtn::SoundBtnAct() {
  Is_Sound = Is_Sound == "On" ? "Off" : "On";
  if (auto* store = StaticVariables::store()) store->setString(SoundString, Is_Sound);
  CheckSound();
}

void SoundBtn::CheckSound() {
  // Only the exact text "Off" mutes; anything else counts as on.
  const bool off = Is_Sound == "Off";
  engine::Image* face = Btn_Sound ? Btn_Sound->getComponent<engine::Image>() : nullptr;
  if (face) face->sprite = off ? BtnTex_Off : BtnTex_On;
  if (engine::Text* caption = Text_Sound.get()) {
    caption->text = off ? "Sound \n OFF" : "Sound \n ON";
    caption->color.a = off ? kOffAlpha : 1.0f;
    if (ImgSound_On || ImgSound_Off) {
      if (engine::Image* on = ImgSound_On.get()) on->gameObject().setActive(!off);
      if (engine::Image* offImg = ImgSound_Off.get()) offImg->gameObject().setActive(off);
    }
  }
  // Outside the checks above, so the volume is applied even when no image or caption is set.
  engine().setListenerVolume(off ? 0.0f : 1.0f);
}
