// A reward button: a tap asks the ad adapter for a rewarded video, and the adapter's reward event
// grants what the button offers. The reward follows the button created last: whatever
// `instance` is when the service reports the reward, not necessarily the button pressed.
#pragma once

#include <functional>

#include "platform/core/component.h"

class RewardedAds : public engine::Behaviour {
  ENGINE_COMPONENT(RewardedAds)
 public:
  enum class RewardType {
    coins = 0,
    doublesCoins = 1,
    revive = 2,
    lcDoubleScore = 3,
    watchVideoToUnlockUpgrade = 4,
  };

  static inline engine::Ref<RewardedAds> instance;

  RewardType rewardtype = RewardType::coins;
  int videoRewardCoins = 0;
  // The rewards that belong to the page offering them, set by that page (this folder never
  // reaches into the level): the revive lets the timed-out level go on; the double score adds
  // the level's total score to the coins once more where the page shows the balance, and
  // returns it.
  std::function<void()> revive;
  std::function<int()> doubleLevelScore;

  // Bound to the button on this object.
  void ShowRewardedAds();
  // Grants this button's reward; the ad adapter's reward event calls it on `instance`.
  void VideoCompleteSuccessEvent();

 protected:
  void onCreated() override;

 private:
  bool scorePaid_ = false;  // the double score of this completion has been paid
};
