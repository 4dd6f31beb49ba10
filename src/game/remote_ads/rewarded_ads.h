// A reward button: a tap asks the ad adapter for a rewarded video, and the adapter's reward event
// grants what the button offers. The reward follows the button created last in the scene.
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
  // What the revive and double-score rewards do, and what follows a coins reward: set by the
  // page that offers them, which is the one that knows its clock, its score or its popup.
  std::function<void()> grantPageReward;

  // Bound to the button on this object.
  void ShowRewardedAds();
  // Called by the ad adapter on `instance` when the player has earned the reward.
  void VideoCompleteSuccessEvent();

 protected:
  void onCreated() override;
};
