// The sound toggle: all game audio on or off through the listener volume, remembered in the
// preference store under `SoundString`.
#pragma once

#include <string>

#include "game/progress/sound_setting.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

class SoundBtn : public engine::Behaviour {
  ENGINE_COMPONENT(SoundBtn)
  ENGINE_REFS(Btn_Sound, Text_Sound, ImgSound_On, ImgSound_Off)
 public:
  static inline engine::Ref<SoundBtn> myScript;
  std::string SoundString{kSoundKey};  // the preference key
  std::string Is_Sound = "On";
  engine::Ref<engine::GameObject> Btn_Sound;  // carries the face image
  std::string BtnTex_On = "sound_on", BtnTex_Off = "sound_off";
  engine::Ref<engine::Text> Text_Sound;                  // optional caption
  engine::Ref<engine::Image> ImgSound_On, ImgSound_Off;  // optional indicators

  // Bound to the toggle: flips the setting, stores it and applies it.
  void SoundBtnAct();
  // Applies the current setting to the face, the caption and the volume.
  void CheckSound();

 protected:
  void onCreated() override;
};
