// The first-launch gift: after the agreement, a popup grants coins; claiming them confirms with a
// toast and offers to double the gift with a rewarded video. Closing the offer (or the video's
// reward) closes the welcome bonus, counts the session and lets the launch go on to the menu.
#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"

class WelcomeBonus : public engine::Behaviour {
  ENGINE_COMPONENT(WelcomeBonus)
 public:
  static inline engine::Ref<WelcomeBonus> instance;

  engine::Ref<engine::GameObject> bg;                 // dims what is behind
  engine::Ref<engine::GameObject> popup;              // the gift and its claim button
  engine::Ref<engine::GameObject> doubleRewardPopup;  // the video offer and its close button
  engine::Ref<engine::Text> welcomeBonusText;
  engine::Ref<engine::Text> doubleRewardText;
  int welcomeBonusAmount = 0;
  ENGINE_REFS(bg, popup, doubleRewardPopup, welcomeBonusText, doubleRewardText)

  // Called by the agreement when the player agrees.
  void Open();
  void BonusClaimBtnClicked();
  void OpenDoubleRewardPopup();
  // The offer's close button; also the rewarded video's coins reward.
  void DoubleReward_CloseBtnClicked() { Close(); }
  void Close();

  // The gift's claim has paid (the "welcomebonuspaid" preference): once per install.
  static constexpr const char* kGiftPaidKey = "welcomebonuspaid";
  static bool GiftPaid();
  static void GiftPaid(bool paid);

 protected:
  void onCreated() override { instance = this; }
  void onEnabled() override;
};
