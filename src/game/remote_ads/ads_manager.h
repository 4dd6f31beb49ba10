// The ad adapter: the game's one contact with the ad service, for banners, interstitials and
// rewarded videos. One per run: the first becomes the instance and persists, a later copy removes
// itself. Which ad kinds are in use is set on the fields by the scene. It knows nothing of the
// game above it: a watched video's reward goes to whoever `payReward` names.
//
// Nothing reaches the ad service before the player has accepted the user agreement: until
// `ConsentGiven` the adapter loads no banner, answers that no ad is ready and shows none, and the
// service itself is not started (so it requests nothing on its own either).
#pragma once

#include <string>

#include "platform/core/component.h"

namespace ads {
class AdService;
}

class AdsManager : public engine::Behaviour {
  ENGINE_COMPONENT(AdsManager)
 public:
  enum class BannerPosition : int { Top = 0, Bottom = 1 };
  // Values above 3 request the smart banner.
  enum class BannerSize : int { Standard = 0, Large = 1, Rectangle = 2, Smart = 3 };

  static inline engine::Ref<AdsManager> _instance;
  static AdsManager* Instance() { return _instance.get(); }
  // Grants the reward of a rewarded video watched to the end. The reward buttons set it when one
  // is made (the reward goes to the one made last); unset, a reward event pays nothing.
  static inline void (*payReward)() = nullptr;

  bool usingBannerAds = false;
  bool isBannerAdAvailable = false;
  BannerPosition bannerPosition = BannerPosition::Bottom;
  BannerSize bannerSize = BannerSize::Standard;
  bool usingInterstitialAds = false;
  bool usingRewardedVideoAds = false;

  // The player accepted the user agreement: the service starts and the banner this adapter held
  // back is requested. An adapter made after a counted launch ("gamesession" not 0: a first
  // launch went through the agreement) gives it itself.
  void ConsentGiven();
  bool hasConsent() const { return consent_; }
  // True while the run's adapter holds its ads back for the player's consent; the page actions
  // then request, announce and show no ad of their own either.
  static bool waitingForConsent() { return Instance() && !Instance()->consent_; }

  // Asks the service to load an interstitial (the page actions, at the start of each drive).
  void loadInterstitial();
  bool isInterstitialAdAvailable() const;
  // Shows the ready interstitial; it counts as on screen until the service reports it closed
  // (or failed), so what comes after it can wait its turn.
  void showInterstitial();
  bool interstitialOnScreen() const { return interstitialOnScreen_; }
  bool isRewardedVideoAvailable() const;
  void showRewardedVideo();
  void displayBanner();
  void ShowBanner();
  void hideBanner();
  void displayRectangleAdOnTop();
  void displayRectangleAdOnBottom();

  // The service's events.
  void BannerAdLoadedEvent();
  void BannerAdLoadFailedEvent(const std::string& error);
  void RewardedVideoAdRewardedEvent(const std::string& placement);
  void userWatchedRewardedVideo();

 protected:
  void onCreated() override;
  void start() override;
  void onDestroyed() override;
  void onAppPaused(bool paused) override;

 private:
  ads::AdService* service() const;
  void registerHandlers(ads::AdService& service);
  void startAds();
  bool removed_ = false;  // a later copy that removed itself
  bool consent_ = false;
  bool started_ = false;  // first activation done
  bool bannerRequested_ = false;
  bool interstitialOnScreen_ = false;
};
