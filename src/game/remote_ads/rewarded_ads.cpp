#include "game/remote_ads/rewarded_ads.h"

#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

void RewardedAds::onCreated() {
  instance = this;
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &RewardedAds::ShowRewardedAds);
}

void RewardedAds::ShowRewardedAds() {
  engine().log().info("rewardedAds Btn Clicked");
  // No ad adapter is part of this build yet, so no video plays and no reward event arrives: an
  // offer such as the revive simply stays open until the player closes it.
}

void RewardedAds::VideoCompleteSuccessEvent() {
  switch (rewardtype) {
    case RewardType::coins:
      GameConfigs::AddCoins(videoRewardCoins);
      break;
    case RewardType::doublesCoins:
      GameConfigs::AddCoins(StaticVariables::addSaturated(videoRewardCoins, videoRewardCoins));
      break;
    case RewardType::revive:
    case RewardType::lcDoubleScore:
      if (grantPageReward)
        grantPageReward();
      else
        engine().log().error("rewardedAds: no page takes this reward here");
      break;
    case RewardType::watchVideoToUnlockUpgrade:
      break;
    default:
      engine().log().info("nothing...Give the reward type to get reward");
      break;
  }
}
