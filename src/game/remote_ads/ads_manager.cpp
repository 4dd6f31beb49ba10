/*
 * Stands between the game and the ad service, and holds back loading and showing of ads until the
 * player has consented. The first instance outlives scene changes and later ones remove
 * themselves. start registers the event handlers and ConsentGiven initializes the service;
 * whichever of the two comes second requests the first banner through startAds. Results return
 * through the handlers, which show a loaded banner, track whether an interstitial is on screen and
 * pay out rewards.
 */
#include "game/remote_ads/ads_manager.h"

#include "game/progress/static_variables.h"
#include "platform/ads/ad_service.h"
#include "platform/core/engine.h"

namespace {

ads::BannerSize serviceSize(AdsManager::BannerSize size) {
  switch (size) {
    case AdsManager::BannerSize::Standard:
      return ads::BannerSize::Standard;
    case AdsManager::BannerSize::Large:
      return ads::BannerSize::Large;
    case AdsManager::BannerSize::Rectangle:
      return ads::BannerSize::MediumRectangle;
    // A size not named above becomes a smart banner.
    default:
      return ads::BannerSize::Smart;
  }
}

}  // namespace

ads::AdService* AdsManager::service() const {
  return engine().system<ads::AdService>();
}

void AdsManager::onCreated() {
  if (_instance && _instance.get() != this) {
    // The first adapter of the run stays; this one goes at once.
    removed_ = true;
    // With removed_ set, start, ConsentGiven and onAppPaused do nothing if they still reach this
    // object.
    engine().destroy(gameObject());
    return;
  }
  _instance = this;
  engine().dontDestroyOnLoad(gameObject());
  // A counted launch means a first launch went through the agreement; until then the player
  // agrees this run or not at all.
  if (StaticVariables::SessionCount() != 0) ConsentGiven();
}

void AdsManager::start() {
  if (removed_) return;
  // The handlers go in before the banner is requested, so its loaded event, which is what shows
  // it, cannot be missed.
  if (ads::AdService* s = service()) registerHandlers(*s);
  started_ = true;
  if (consent_) startAds();
}

// Takes effect once; repeated calls return at the top. For a returning player onCreated calls it
// before start, so it only initializes and start requests the banner. On a first launch start has
// already run without consent, and this call does both.
void AdsManager::ConsentGiven() {
  if (removed_ || consent_) return;
  consent_ = true;
  if (ads::AdService* s = service()) s->initialize();
  if (started_) startAds();
}

void AdsManager::startAds() {
  // Keeps the automatic request to one per adapter, whichever path arrives here.
  if (bannerRequested_) return;
  bannerRequested_ = true;
  if (usingBannerAds) displayBanner();
}

void AdsManager::onDestroyed() {
  // A duplicate being removed must not clear the handle to the instance that stays.
  if (_instance.get() == this) _instance = nullptr;
}

void AdsManager::onAppPaused(bool paused) {
  if (removed_) return;
  if (ads::AdService* s = service()) s->onApplicationPause(paused);
}

void AdsManager::registerHandlers(ads::AdService& s) {
  using ads::AdEvent;
  // Handlers stay with the service and could outlive this object, so they hold a handle and do
  // nothing once it reads null.
  const engine::Ref<AdsManager> self(this);
  // Handlers with no effect are registered all the same: the service sees the game listening.
  auto none = [](const ads::AdEventInfo&) {};
  if (usingBannerAds) {
    s.on(AdEvent::BannerLoaded, [self](const ads::AdEventInfo&) {
      if (AdsManager* m = self.get()) m->BannerAdLoadedEvent();
    });
    s.on(AdEvent::BannerLoadFailed, [self](const ads::AdEventInfo& e) {
      if (AdsManager* m = self.get()) m->BannerAdLoadFailedEvent(e.text);
    });
    for (AdEvent e : {AdEvent::BannerClicked, AdEvent::BannerScreenPresented,
                      AdEvent::BannerScreenDismissed, AdEvent::BannerLeftApplication})
      s.on(e, none);
  }
  if (usingInterstitialAds) {
    for (AdEvent e : {AdEvent::InterstitialReady, AdEvent::InterstitialLoadFailed,
                      AdEvent::InterstitialShowSucceeded, AdEvent::InterstitialClicked,
                      AdEvent::InterstitialOpened})
      s.on(e, none);
    // Either event ends the showing that showInterstitial recorded, so both clear the flag.
    for (AdEvent e : {AdEvent::InterstitialShowFailed, AdEvent::InterstitialClosed})
      s.on(e, [self](const ads::AdEventInfo&) {
        if (AdsManager* m = self.get()) m->interstitialOnScreen_ = false;
      });
  }
  if (usingRewardedVideoAds) {
    for (AdEvent e : {AdEvent::RewardedVideoOpened, AdEvent::RewardedVideoClosed,
                      AdEvent::RewardedVideoAvailabilityChanged, AdEvent::RewardedVideoStarted,
                      AdEvent::RewardedVideoEnded})
      s.on(e, none);
    s.on(AdEvent::RewardedVideoRewarded, [self](const ads::AdEventInfo& e) {
      if (AdsManager* m = self.get()) m->RewardedVideoAdRewardedEvent(e.text);
    });
    s.on(AdEvent::RewardedVideoShowFailed, none);
  }
}

bool AdsManager::isInterstitialAdAvailable() const {
  const ads::AdService* s = service();
  return consent_ && s && s->isInterstitialReady();
}

bool AdsManager::isRewardedVideoAvailable() const {
  const ads::AdService* s = service();
  return consent_ && s && s->isRewardedVideoAvailable();
}

void AdsManager::loadInterstitial() {
  if (!consent_) return;
  if (ads::AdService* s = service()) s->loadInterstitial();
}

void AdsManager::showInterstitial() {
  if (!isInterstitialAdAvailable()) return;
  // The availability check above has already established that the service exists, so it is used
  // without another test.
  service()->showInterstitial();
  // Only an adapter that hears the close can say when the ad has gone.
  interstitialOnScreen_ = usingInterstitialAds;
}

void AdsManager::showRewardedVideo() {
  if (!usingRewardedVideoAds || !isRewardedVideoAvailable()) return;
  service()->showRewardedVideo();
}

// Only loads the banner, in the configured size and position. It appears once BannerAdLoadedEvent
// calls ShowBanner, which is the method that calls the service's displayBanner.
void AdsManager::displayBanner() {
  if (!usingBannerAds || !consent_) return;
  const auto position = bannerPosition == BannerPosition::Bottom ? ads::BannerPosition::Bottom
                                                                 : ads::BannerPosition::Top;
  if (ads::AdService* s = service()) s->loadBanner(serviceSize(bannerSize), position);
}

void AdsManager::ShowBanner() {
  if (!usingBannerAds || !consent_) return;
  if (ads::AdService* s = service()) s->displayBanner();
}

void AdsManager::hideBanner() {
  if (!usingBannerAds || !consent_) return;
  if (ads::AdService* s = service()) s->hideBanner();
}

void AdsManager::displayRectangleAdOnTop() {
  // Ignores bannerSize and bannerPosition. Like displayBanner it only starts a load, and the
  // loaded event then shows the result.
  if (!usingBannerAds || !consent_) return;
  if (ads::AdService* s = service())
    s->loadBanner(ads::BannerSize::MediumRectangle, ads::BannerPosition::Top);
}

void AdsManager::displayRectangleAdOnBottom() {
  if (!usingBannerAds || !consent_) return;
  if (ads::AdService* s = service())
    s->loadBanner(ads::BannerSize::MediumRectangle, ads::BannerPosition::Bottom);
}

void AdsManager::BannerAdLoadedEvent() {
  isBannerAdAvailable = true;
  // Every successful load ends here, so a banner loaded after hideBanner is shown again.
  ShowBanner();
}

void AdsManager::BannerAdLoadFailedEvent(const std::string& error) {
  // Only the flag and the log change; no new load is started from here.
  isBannerAdAvailable = false;
  engine().log().error({"banner failed to load::", error});
}

void AdsManager::RewardedVideoAdRewardedEvent(const std::string& placement) {
  (void)placement;  // every placement pays the same reward
  userWatchedRewardedVideo();
}

void AdsManager::userWatchedRewardedVideo() {
  // Without a payReward set, the reward event passes with no effect.
  if (payReward) payReward();
}
