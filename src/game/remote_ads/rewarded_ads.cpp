/*
 * Handles a rewarded video in two halves that never call each other. A tap only passes a request
 * to the ad adapter; the payout arrives later through the static AdsManager::payReward hook, which
 * onCreated installs. The payout then depends on rewardtype: coin rewards go through
 * StaticVariables::AddCoins, while the revive and the double score run callbacks held by the
 * button.
 */
#include "game/remote_ads/rewarded_ads.h"

#include "game/progress/static_variables.h"
#include "game/remote_ads/ads_manager.h"
#include "game/remote_ads/game_configs.h"
#include "game/ui/toast_message.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

void RewardedAds::onCreated() {
  instance = this;
  // The hook captures nothing and looks the button up when the reward arrives, so a null instance
  // simply drops the event.
  AdsManager::payReward = [] {
    if (RewardedAds* latest = instance.get()) latest->VideoCompleteSuccessEvent();
  };
  if (auto* button = getComponent<engine::Button>())
    button->onClick.bind(*this, &RewardedAds::ShowRewardedAds);
}

void RewardedAds::ShowRewardedAds() {
  engine().log().info("rewardedAds Btn Clicked");
  // Whether a video plays is the adapter's and the service's business; nothing is granted here.
  if (AdsManager* adapter = engine().findObjectOfType<AdsManager>()) adapter->showRewardedVideo();
}

void RewardedAds::VideoCompleteSuccessEvent() {
  switch (rewardtype) {
    case RewardType::coins: {
      StaticVariables::AddCoins(videoRewardCoins);
      ToastMessage::ShowToast(ToastMessage::CoinsAdded(videoRewardCoins));
      // Both checks are needed: there may be no configuration object, and calling an empty
      // std::function would throw.
      if (const GameConfigs* configs = GameConfigs::instance.get();
          configs && configs->closeWelcomeBonusDoubleReward)
        configs->closeWelcomeBonusDoubleReward();
      break;
    }
    case RewardType::doublesCoins: {
      const int coins = StaticVariables::addSaturated(videoRewardCoins, videoRewardCoins);
      StaticVariables::AddCoins(coins);
      ToastMessage::ShowToast(ToastMessage::CoinsAdded(coins));
      break;
    }
    case RewardType::revive:
      if (revive)
        revive();
      else
        engine().log().error("rewardedAds: no revive on this page");
      break;
    case RewardType::lcDoubleScore:
      // Once per completion: a second video (or a second reward event) pays nothing, and the
      // button goes so it is not offered again.
      if (scorePaid_) break;
      if (doubleLevelScore) {
        // Set before the callback runs, so a reward event raised from inside it already finds the
        // score paid.
        scorePaid_ = true;
        ToastMessage::ShowToast(ToastMessage::CoinsAdded(doubleLevelScore()));
        gameObject().setActive(false);
      } else {
        engine().log().error("rewardedAds: no level score on this page");
      }
      break;
    case RewardType::watchVideoToUnlockUpgrade:
      break;
    default:
      engine().log().info("nothing...Give the reward type to get reward");
      break;
  }
}
