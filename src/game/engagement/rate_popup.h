// The rate prompt: five stars first; four or five offer the store page, one to three only a
// thank-you. Offered until the player has gone to the store from it once ("ratethegame").
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

class RatePopup : public engine::Behaviour {
  ENGINE_COMPONENT(RatePopup)
 public:
  static inline engine::Ref<RatePopup> instance;

  engine::Ref<engine::GameObject> bg;
  engine::Ref<engine::GameObject> popup;
  std::vector<engine::Ref<engine::GameObject>> stars;  // left to right; child 0: the filled face
  engine::Ref<engine::GameObject> rateBtn;
  engine::Ref<engine::GameObject> ThankyouBtn;
  ENGINE_REFS(bg, popup, stars, rateBtn, ThankyouBtn)

  // Times the player went to the store page from here (the "ratethegame" preference).
  static int GameRated();
  static void GameRated(int v);

  void OpenRatePopup();
  void StarsClicked(int starVal);
  void RateBtnClicked();
  void ThankyouBtnClicked();

 protected:
  void onCreated() override;
  void onDisabled() override;
};
