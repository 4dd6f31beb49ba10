#include "game/remote_ads/rewarded_ads.h"

#include <string>

#include "game/progress/static_variables.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

void RewardedAds::onCreated() {
  instance = this;
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &RewardedAds::ShowRewardedAds);
}

void RewardedAds::ShowRewardedAds() {
  engine().log().info("rewardedAds Btn Clicked");
  // No ad adapter is part of this build yet, so no video plays and no reward event arrives; the
  // player is told so instead of a button that seems dead.
  ToastMessage::ShowToast("No video available right now");
}

void RewardedAds::VideoCompleteSuccessEvent() {
  switch (rewardtype) {
    case RewardType::coins:
      GameConfigs::AddCoins(videoRewardCoins);
      ToastMessage::ShowToast(std::to_string(videoRewardCoins) + " Coins Added Successfully");
      // The page's own follow-up, such as the welcome bonus closing its offer.
      if (grantPageReward) grantPageReward();
      break;
    case RewardType::doublesCoins: {
      const int coins = StaticVariables::addSaturated(videoRewardCoins, videoRewardCoins);
      GameConfigs::AddCoins(coins);
      ToastMessage::ShowToast(std::to_string(coins) + " Coins Added Successfully");
      break;
    }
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
